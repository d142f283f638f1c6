// Private helpers shared by the integer sources: digit constants and the sizing and
// trimming steps that keep a record at exactly count + 1 words.
#pragma once

#include <cstdint>

#include "velmorax/BigInt.h"

namespace velmorax::limbs {

inline constexpr uint32_t kDigitBits = 31;
inline constexpr uint32_t kDigitMask = 0x7FFFFFFFu;
inline constexpr uint64_t kDigitBase = uint64_t{1} << kDigitBits;

inline uint32_t Count(const TBigInt& a) {
  return a.Limbs[0];
}

// Lowers the count from n while the top digit is zero, then fixes the array at count + 1
// words. Shrinking a std::vector keeps its capacity, so no reallocation happens here.
inline void TrimFrom(TBigInt& a, uint32_t n) {
  const uint32_t* digits = a.Limbs.data();
  while (n > 1 && digits[n] == 0) --n;
  a.Limbs.resize(static_cast<size_t>(n) + 1);
  a.Limbs[0] = n;
}

// Gives a exactly the value zero (count 1, digit 0) without touching its Sign.
inline void SetZeroDigits(TBigInt& a) {
  a.Limbs.resize(2);
  a.Limbs[0] = 1;
  a.Limbs[1] = 0;
}

inline bool IsZero(const TBigInt& a) {
  return a.Limbs[0] == 1 && a.Limbs[1] == 0;
}

}  // namespace velmorax::limbs
