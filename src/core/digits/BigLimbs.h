// The private digit layer under the integer records: digit constants, the count, zero and
// trimming vocabulary, and the carry loops on plain spans of base-2^31 digits (least
// significant first) that every integer source shares.
#pragma once

#include <cstdint>

#include "velmorax/BigInt.h"

namespace velmorax::limbs {

inline constexpr uint32_t kDigitBits = 31;
inline constexpr uint32_t kDigitMask = 0x7FFFFFFFu;
inline constexpr uint64_t kDigitBase = uint64_t{1} << kDigitBits;

// The digits and digit count of a normal-form record.
inline const uint32_t* DigitsOf(const TBigInt& a) {
  return a.Limbs.data() + 1;
}
inline uint32_t Count(const TBigInt& a) {
  return a.Limbs[0];
}

inline bool IsZero(const TBigInt& a) {
  return a.Limbs[0] == 1 && a.Limbs[1] == 0;
}

// A positive odd n of at least 3: the domain of the odd-modulus tests.
inline bool IsOddAtLeastThree(const TBigInt& n) {
  return n.Sign == 1 && (n.Limbs[1] & 1u) == 1 && (n.Limbs[0] > 1 || n.Limbs[1] >= 3);
}

// The count without leading zero digits; at least 1 (a zero keeps one digit).
inline uint32_t TrimmedCount(const uint32_t* d, uint32_t n) {
  while (n > 1 && d[n - 1] == 0) --n;
  return n == 0 ? 1 : n;
}

inline bool IsZeroDigits(const uint32_t* d, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (d[i] != 0) return false;
  }
  return true;
}

// Lowers the count from n while the top digit is zero, then fixes the array at count + 1
// words. Shrinking a std::vector keeps its capacity, so no reallocation happens here.
inline void TrimFrom(TBigInt& a, uint32_t n) {
  n = TrimmedCount(a.Limbs.data() + 1, n);
  a.Limbs.resize(static_cast<size_t>(n) + 1);
  a.Limbs[0] = n;
}

// Gives a exactly the value zero (count 1, digit 0) without touching its Sign.
inline void SetZeroDigits(TBigInt& a) {
  a.Limbs.resize(2);
  a.Limbs[0] = 1;
  a.Limbs[1] = 0;
}

// z[0 .. nx-1] := x + y for ny <= nx; returns the carry out of digit nx-1 (0 or 1). z may
// be x or y: each digit is read before it is written. In place (z = x) the loop stops as
// soon as the carry dies.
inline uint32_t AddDigits(uint32_t* z, const uint32_t* x, uint32_t nx, const uint32_t* y,
                          uint32_t ny) {
  uint32_t carry = 0;
  uint32_t i = 0;
  for (; i < ny; ++i) {
    const uint32_t t = x[i] + y[i] + carry;
    z[i] = t & kDigitMask;
    carry = t >> kDigitBits;
  }
  for (; carry != 0 && i < nx; ++i) {
    const uint32_t t = x[i] + carry;
    z[i] = t & kDigitMask;
    carry = t >> kDigitBits;
  }
  if (z != x) {
    for (; i < nx; ++i) z[i] = x[i];
  }
  return carry;
}

// z[0 .. nx-1] := x - y for ny <= nx; returns the borrow out of digit nx-1 (0 or 1, so 0
// when x >= y). z may be x or y. The difference is taken as a 32-bit word: when it goes
// below zero bit 31 is set and the low 31 bits are the digit 2^31 + x - y - borrow.
inline uint32_t SubDigits(uint32_t* z, const uint32_t* x, uint32_t nx, const uint32_t* y,
                          uint32_t ny) {
  uint32_t borrow = 0;
  uint32_t i = 0;
  for (; i < ny; ++i) {
    const uint32_t t = x[i] - y[i] - borrow;
    z[i] = t & kDigitMask;
    borrow = t >> kDigitBits;
  }
  for (; borrow != 0 && i < nx; ++i) {
    const uint32_t t = x[i] - borrow;
    z[i] = t & kDigitMask;
    borrow = t >> kDigitBits;
  }
  if (z != x) {
    for (; i < nx; ++i) z[i] = x[i];
  }
  return borrow;
}

// z[0 .. n-1] := x div d for a one-digit d > 0; returns x mod d. z may be x.
inline uint32_t DivDigitsBy(uint32_t* z, const uint32_t* x, uint32_t n, uint32_t d) {
  uint64_t rest = 0;
  for (uint32_t i = n; i-- > 0;) {
    const uint64_t t = (rest << kDigitBits) | x[i];
    z[i] = static_cast<uint32_t>(t / d);
    rest = t % d;
  }
  return static_cast<uint32_t>(rest);
}

// x mod d for 0 < d <= 2^33, so that a remainder followed by a digit still fits 64 bits.
inline uint64_t ModDigitsBy(const uint32_t* x, uint32_t n, uint64_t d) {
  uint64_t rest = 0;
  for (uint32_t i = n; i-- > 0;) rest = ((rest << kDigitBits) | x[i]) % d;
  return rest;
}

}  // namespace velmorax::limbs
