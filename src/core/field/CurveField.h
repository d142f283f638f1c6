// Private arithmetic of GF(p) for the point code: residues in Montgomery form on fixed
// 32-bit word arrays, so the inner loops of a scalar multiple neither allocate nor divide.
#pragma once

#include <array>
#include <cstdint>

#include "velmorax/BigInt.h"

namespace velmorax::curve {

// Moduli of up to 32 words (1024 bits) are served; larger ones take the affine route.
inline constexpr uint32_t kMaxFieldWords = 32;

// A residue times 2^(32*words) mod p, in [0, p); words above the field's count stay zero.
struct FieldElement {
  std::array<uint32_t, kMaxFieldWords> Words{};
};

class PrimeField {
 public:
  // Sets up GF(p) with the curve coefficient a; false (nothing usable) when p is even,
  // below 3 or longer than kMaxFieldWords words.
  bool Initialise(const TBigInt& p, const TBigInt& a);

  // r := v mod p in Montgomery form; any sign and size, an empty record reads as 0.
  void FromInteger(const TBigInt& v, FieldElement& r) const;
  // v := the residue r stands for, in normal form.
  void ToInteger(const FieldElement& r, TBigInt& v) const;

  // Outputs may be any of the inputs.
  void Add(const FieldElement& x, const FieldElement& y, FieldElement& r) const;
  void Subtract(const FieldElement& x, const FieldElement& y, FieldElement& r) const;
  void Multiply(const FieldElement& x, const FieldElement& y, FieldElement& r) const;
  void Square(const FieldElement& x, FieldElement& r) const { Multiply(x, x, r); }
  // r := x^-1; false (r untouched) when x has no inverse modulo p.
  bool Invert(const FieldElement& x, FieldElement& r) const;

  bool IsZero(const FieldElement& x) const;

  using AddFunction = void (*)(const uint32_t*, const uint32_t*, const uint32_t*, uint32_t*);
  using MultiplyFunction = void (*)(const uint32_t*, const uint32_t*, const uint32_t*, uint32_t,
                                    uint32_t*);
  const FieldElement& One() const { return one_; }
  const FieldElement& A() const { return a_; }

 private:
  TBigInt modulus_;
  uint32_t words_ = 0;
  uint32_t negInverse_ = 0;  // -p^-1 mod 2^32
  FieldElement p_, one_, rSquared_, a_;
  AddFunction add_ = nullptr;
  AddFunction subtract_ = nullptr;
  MultiplyFunction multiply_ = nullptr;
};

}  // namespace velmorax::curve
