// Storage of the integer record: the normal-form test, release, deep copy, and the
// in-place division by a one-word divisor that the decimal writer is built on.
#include <cstddef>
#include <vector>

#include "BigIntChecks.h"
#include "BigLimbs.h"
#include "velmorax/BigInt.h"

namespace velmorax {

using limbs::kDigitMask;

bool BigIsNormalForm(const TBigInt& a) {
  if (a.Sign > 1 || a.Limbs.size() < 2) return false;
  const uint32_t n = a.Limbs[0];
  if (n < 1 || a.Limbs.size() != static_cast<size_t>(n) + 1) return false;
  for (uint32_t i = 1; i <= n; ++i) {
    if (a.Limbs[i] > kDigitMask) return false;
  }
  return n == 1 || a.Limbs[n] != 0;
}

void BigFree(TBigInt& a) {
  // Swapping with an empty vector returns the memory; clear() alone would keep it.
  std::vector<uint32_t>().swap(a.Limbs);
}

void BigCopy(const TBigInt& a, TBigInt& b) {
  if (&a == &b) return;
  b.Sign = a.Sign;
  if (a.Limbs.empty()) {
    b.Limbs.clear();
    return;
  }
  const auto words = static_cast<std::ptrdiff_t>(a.Limbs[0]) + 1;
  b.Limbs.assign(a.Limbs.begin(), a.Limbs.begin() + words);
}

void BigDivSmallInPlace(TBigInt& a, uint32_t d, uint32_t& r) {
  r = 0;
  if (d == 0) return;
  const uint32_t n = a.Limbs[0];
  uint32_t* digits = a.Limbs.data() + 1;
  r = limbs::DivDigitsBy(digits, digits, n, d);
  limbs::TrimFrom(a, n);
  VELMORAX_CHECK_NORMAL(a);
}

}  // namespace velmorax
