// Two interchangeable ways to compute with residues of one odd modulus, so that Miller-Rabin
// and the square roots are written once: the field engine for every modulus it serves, and
// plain integer records for the longer ones.
#pragma once

#include <cstdint>

#include "MontgomeryField.h"
#include "SmallValues.h"
#include "velmorax/BigInt.h"

namespace velmorax::field {

class FieldResidues {
 public:
  using Element = FieldElement;
  explicit FieldResidues(const MontgomeryField& field) : field_(field) {}
  void From(const TBigInt& v, Element& r) const { field_.FromInteger(v, r); }
  void To(const Element& x, TBigInt& v) const { field_.ToInteger(x, v); }
  void Multiply(const Element& x, const Element& y, Element& r) const { field_.Multiply(x, y, r); }
  void Square(const Element& x, Element& r) const { field_.Square(x, r); }
  void Power(const Element& x, const TBigInt& e, Element& r) const { field_.Power(x, e, r); }
  void PowerOfSmall(uint32_t base, const TBigInt& e, Element& r) const {
    field_.PowerOfSmall(base, e, r);
  }
  bool Equal(const Element& x, const Element& y) const { return field_.Equal(x, y); }
  const Element& One() const { return field_.One(); }
  const Element& MinusOne() const { return field_.MinusOne(); }

 private:
  const MontgomeryField& field_;
};

// The same operations on records for an odd modulus m >= 3 (BigPowMod, BigMulMod, ...).
class IntegerResidues {
 public:
  using Element = TBigInt;
  explicit IntegerResidues(const TBigInt& m) : m_(m) {
    values::SetSmall(1, one_);
    BigSub(m, one_, minusOne_);
  }
  void From(const TBigInt& v, Element& r) const { BigMod(v, m_, r); }
  void To(const Element& x, TBigInt& v) const { BigCopy(x, v); }
  void Multiply(const Element& x, const Element& y, Element& r) const { BigMulMod(x, y, m_, r); }
  void Square(const Element& x, Element& r) const { BigSquareMod(x, m_, r); }
  void Power(const Element& x, const TBigInt& e, Element& r) const { BigPowMod(x, e, m_, r); }
  void PowerOfSmall(uint32_t base, const TBigInt& e, Element& r) const {
    BigPowMod(values::Small(base), e, m_, r);
  }
  bool Equal(const Element& x, const Element& y) const { return BigCompareAbs(x, y) == moEqual; }
  const Element& One() const { return one_; }
  const Element& MinusOne() const { return minusOne_; }

 private:
  const TBigInt& m_;
  TBigInt one_, minusOne_;
};

// Calls run(residues) with the field engine's residues modulo m when the engine serves m, and
// with the record-based ones otherwise (m odd and at least 3); returns what run returns.
template <class Run>
auto WithResidues(const TBigInt& m, Run run) {
  MontgomeryField field;
  if (field.Initialise(m)) return run(FieldResidues(field));
  return run(IntegerResidues(m));
}

// d and s with m - 1 = d * 2^s and d odd, for an odd m >= 3: the split that Miller-Rabin and
// the Tonelli-Shanks root both start from.
inline void SplitOffTwos(const TBigInt& m, TBigInt& d, uint32_t& s) {
  BigSub(m, values::Small(1), d);
  s = 0;
  while (!values::IsOdd(d)) {
    BigShiftRight1(d);
    ++s;
  }
}

}  // namespace velmorax::field
