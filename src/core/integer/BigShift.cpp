// In-place magnitude operations the division loops are built from: shifts by one bit and
// by one digit, and magnitude addition and subtraction. None of them touches the Sign.
#include <algorithm>

#include "BigIntChecks.h"
#include "BigLimbs.h"
#include "velmorax/BigInt.h"

namespace velmorax {

using limbs::kDigitBits;
using limbs::kDigitMask;

void BigShiftRight1(TBigInt& a) {
  const uint32_t n = a.Limbs[0];
  uint32_t* digits = a.Limbs.data();
  for (uint32_t i = 1; i < n; ++i) {
    digits[i] = (digits[i] >> 1) | ((digits[i + 1] & 1u) << (kDigitBits - 1));
  }
  digits[n] >>= 1;
  // Only the top digit can have become zero.
  if (n > 1 && digits[n] == 0) {
    a.Limbs.resize(n);
    a.Limbs[0] = n - 1;
  }
  VELMORAX_CHECK_NORMAL(a);
}

void BigShiftLimbsRight(TBigInt& a) {
  const uint32_t n = a.Limbs[0];
  if (n == 1) {
    a.Limbs[1] = 0;
  } else {
    a.Limbs.erase(a.Limbs.begin() + 1);
    a.Limbs[0] = n - 1;
  }
  VELMORAX_CHECK_NORMAL(a);
}

void BigShiftLimbsLeft(TBigInt& a) {
  // A zero times 2^31 is still a zero; giving it two digits would break the normal form.
  if (limbs::IsZero(a)) return;
  const uint32_t n = a.Limbs[0];
  a.Limbs.insert(a.Limbs.begin() + 1, 0u);
  a.Limbs[0] = n + 1;
  VELMORAX_CHECK_NORMAL(a);
}

void BigAddInPlace(TBigInt& a, const TBigInt& b) {
  const uint32_t na = a.Limbs[0];
  const uint32_t nb = b.Limbs[0];
  const uint32_t n = std::max(na, nb);
  // Growing a first (the new digits are zero) lets a shorter a take a longer b; when b is a
  // the counts agree and nothing moves.
  if (nb > na) a.Limbs.resize(static_cast<size_t>(nb) + 1, 0u);
  uint32_t* x = a.Limbs.data() + 1;
  const uint32_t carry = limbs::AddDigits(x, x, n, b.Limbs.data() + 1, nb);
  if (carry != 0) {
    a.Limbs.push_back(carry);
    a.Limbs[0] = n + 1;
  } else {
    // A longer b whose top digits are zero must not leave a with zero top digits.
    limbs::TrimFrom(a, n);
  }
  VELMORAX_CHECK_NORMAL(a);
}

void BigSubInPlace(TBigInt& a, const TBigInt& b) {
  const uint32_t na = a.Limbs[0];
  const uint32_t nb = std::min(b.Limbs[0], na);
  uint32_t* x = a.Limbs.data() + 1;
  limbs::SubDigits(x, x, na, b.Limbs.data() + 1, nb);
  limbs::TrimFrom(a, na);
  VELMORAX_CHECK_NORMAL(a);
}

}  // namespace velmorax
