// Square roots modulo an odd prime (Tonelli with the smallest non-residue), every power and
// product in one field context.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "BigIntChecks.h"
#include "MontgomeryField.h"
#include "ResidueArithmetic.h"
#include "SmallValues.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

// z := the smallest non-residue modulo p, searched from 2. For a prime p it lies below
// 2 ln(p)^2 (Bach, under the extended Riemann hypothesis), far inside the bound of
// bitlength(p)^2 used here; the search stops early when z reaches p or shares a factor with
// it, which only happens for a composite p. Returns whether a non-residue was found.
bool FindSmallestNonResidue(const TBigInt& p, uint32_t& z) {
  const uint64_t bits = values::BitLength(p);
  const uint64_t limit = std::min<uint64_t>(bits * bits + 2, 0x7FFFFFFFu);
  TBigInt candidate;
  for (z = 2; z <= limit; ++z) {
    if (values::DigitCount(p) == 1 && z >= values::Digit(p, 0)) return false;
    values::SetSmall(z, candidate);
    int32_t symbol = 0;
    BigJacobi(candidate, p, symbol);
    if (symbol == -1) return true;
    if (symbol == 0) return false;
  }
  return false;
}

// r := the Tonelli root of the nonzero residue modulo p, with p - 1 = 2^s * q.
template <class Residues>
void TonelliRoot(const Residues& residues, const TBigInt& residue, const TBigInt& p,
                 const TBigInt& q, uint32_t s, TBigInt& r) {
  using Element = typename Residues::Element;
  // With s = 1 the loop below has no pass, so the non-residue, c and a^-1 are never used.
  Element c, aInverse;
  if (s >= 2) {
    uint32_t z = 0;
    if (!FindSmallestNonResidue(p, z)) {
      values::SetSmall(0, r);
      return;
    }
    Element zValue;
    residues.From(values::Small(z), zValue);
    residues.Power(zValue, q, c);
    TBigInt inverse = values::Small(0);  // stays 0 if a has no inverse (p not prime)
    BigInverseMod(residue, p, inverse);
    residues.From(inverse, aInverse);
  }
  TBigInt halfQPlusOne;
  BigAdd(q, values::Small(1), halfQPlusOne);
  BigShiftRight1(halfQPlusOne);
  Element a, x, b;
  residues.From(residue, a);
  residues.Power(a, halfQPlusOne, x);
  for (uint32_t i = 0; i + 2 <= s; ++i) {
    residues.Square(x, b);
    residues.Multiply(b, aInverse, b);
    for (uint32_t k = 0; k + i + 2 < s; ++k) residues.Square(b, b);
    if (!residues.Equal(b, residues.One())) residues.Multiply(x, c, x);
    if (i + 2 < s) residues.Square(c, c);
  }
  residues.To(x, r);
}

}  // namespace

void BigSqrtMod(const TBigInt& a, const TBigInt& p, TBigInt& r) {
  if (!values::IsOddAtLeastThree(p)) {
    values::SetSmall(0, r);
    return;
  }
  // Powers and the inverse of a mod p equal those of a; reducing first also gives a
  // negative a its Euclidean meaning.
  TBigInt residue;
  BigMod(a, p, residue);
  if (values::IsZero(residue)) {
    values::SetSmall(0, r);
    return;
  }
  TBigInt q;
  uint32_t s = 0;
  field::SplitOffTwos(p, q, s);
  field::WithResidues(p, [&](const auto& residues) { TonelliRoot(residues, residue, p, q, s, r); });
  VELMORAX_CHECK_NORMAL(r);
}

}  // namespace velmorax
