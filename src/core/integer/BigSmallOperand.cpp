// Arithmetic with a one-word operand: multiplication in place, division and remainder,
// and the absolute value.
#include "BigIntChecks.h"
#include "BigLimbs.h"
#include "velmorax/BigInt.h"

namespace velmorax {

using limbs::kDigitBits;
using limbs::kDigitMask;

namespace {

// The remainder of |a| by d >= 1, turned into the least non-negative residue of a.
uint32_t ResidueFromMagnitudeRemainder(uint8_t sign, uint64_t rest, uint32_t d) {
  if (sign == 0 && rest != 0) rest = d - rest;
  return static_cast<uint32_t>(rest);
}

}  // namespace

void BigMulSmallInPlace(TBigInt& a, uint32_t m) {
  if (m == 0) {
    limbs::SetZeroDigits(a);
    return;
  }
  const uint32_t n = a.Limbs[0];
  uint32_t* digits = a.Limbs.data();
  uint64_t carry = 0;
  for (uint32_t i = 1; i <= n; ++i) {
    const uint64_t t = digits[i] * static_cast<uint64_t>(m) + carry;
    digits[i] = static_cast<uint32_t>(t) & kDigitMask;
    carry = t >> kDigitBits;
  }
  // m below 2^31 leaves at most one more digit; a larger m may leave two.
  while (carry != 0) {
    a.Limbs.push_back(static_cast<uint32_t>(carry) & kDigitMask);
    carry >>= kDigitBits;
  }
  a.Limbs[0] = static_cast<uint32_t>(a.Limbs.size() - 1);
  VELMORAX_CHECK_NORMAL(a);
}

void BigDivSmall(const TBigInt& a, TBigInt& q, uint32_t d, uint32_t& r) {
  r = 0;
  if (d == 0) {
    BigCopy(a, q);
    return;
  }
  const uint32_t n = a.Limbs[0];
  const uint8_t sign = a.Sign;
  q.Limbs.resize(static_cast<size_t>(n) + 1);
  // Digit i of a is read before digit i of q is written, so q may be a.
  const uint32_t rest = limbs::DivDigitsBy(q.Limbs.data() + 1, a.Limbs.data() + 1, n, d);
  limbs::TrimFrom(q, n);
  q.Sign = sign;
  r = ResidueFromMagnitudeRemainder(sign, rest, d);
  VELMORAX_CHECK_NORMAL(q);
}

void BigModSmall(const TBigInt& a, uint32_t d, uint32_t& r) {
  r = 0;
  if (d == 0) return;
  const uint64_t rest = limbs::ModDigitsBy(a.Limbs.data() + 1, a.Limbs[0], d);
  r = ResidueFromMagnitudeRemainder(a.Sign, rest, d);
}

void BigAbsInPlace(TBigInt& a) {
  a.Sign = 1;
}

}  // namespace velmorax
