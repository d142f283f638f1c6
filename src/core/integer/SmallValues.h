// Small values as integer records, shared by every layer above the integers: constants from
// a machine word, powers of two, bit lengths and tests against small values, without going
// through decimal text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "velmorax/BigInt.h"

namespace velmorax::values {

// r := v (any 64-bit signed value) in normal form; a zero gets Sign 1.
inline void SetSmall(int64_t v, TBigInt& r) {
  uint64_t magnitude = v < 0 ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
  r.Sign = v < 0 ? 0 : 1;
  r.Limbs.assign(1, 0);
  do {
    r.Limbs.push_back(static_cast<uint32_t>(magnitude & 0x7FFFFFFFu));
    magnitude >>= 31;
  } while (magnitude != 0);
  r.Limbs[0] = static_cast<uint32_t>(r.Limbs.size() - 1);
}

inline TBigInt Small(int64_t v) {
  TBigInt r;
  SetSmall(v, r);
  return r;
}

// r := the non-negative number whose base-2^31 digits (each below 2^31) are given, least
// significant first, in normal form; no digits, or only zeros, make 0.
inline void SetFromDigits(std::span<const uint32_t> digits, TBigInt& r) {
  uint32_t count = static_cast<uint32_t>(digits.size());
  while (count > 1 && digits[count - 1] == 0) --count;
  r.Sign = 1;
  r.Limbs.resize(static_cast<size_t>(count == 0 ? 1 : count) + 1);
  r.Limbs[0] = count == 0 ? 1 : count;
  r.Limbs[1] = 0;
  for (uint32_t i = 0; i < count; ++i) r.Limbs[i + 1] = digits[i];
}

// r := 2^exponent.
inline void SetPowerOfTwo(uint32_t exponent, TBigInt& r) {
  std::string text(exponent + 1, '0');
  text[0] = '1';
  BinaryStringToBig(text, r);
}

// True when the record holds a number (it is not empty).
inline bool HoldsNumber(const TBigInt& a) {
  return !a.Limbs.empty();
}

// The number of base-2^31 digits of |a| in normal form (a holds a number).
inline uint32_t DigitCount(const TBigInt& a) {
  return a.Limbs[0];
}

// Digit i of |a|, least significant first, for i below DigitCount(a).
inline uint32_t Digit(const TBigInt& a, uint32_t i) {
  return a.Limbs[1 + i];
}

// Bit i of |a| for i below 31 * DigitCount(a).
inline uint32_t Bit(const TBigInt& a, uint32_t i) {
  return (a.Limbs[1 + i / 31] >> (i % 31)) & 1u;
}

// Every digit the record stores, least significant first: those of |a| and any the record
// keeps above them; empty for an empty record. For readers whose pattern must not depend on
// the value's length (the constant-time loads).
inline std::span<const uint32_t> StoredDigits(const TBigInt& a) {
  if (a.Limbs.empty()) return {};
  return std::span<const uint32_t>(a.Limbs).subspan(1);
}

// |a| = v for a small non-negative v (below 2^31).
inline bool MagnitudeIs(const TBigInt& a, uint32_t v) {
  return a.Limbs[0] == 1 && a.Limbs[1] == v;
}

inline bool IsZero(const TBigInt& a) {
  return MagnitudeIs(a, 0);
}

inline bool IsOdd(const TBigInt& a) {
  return (a.Limbs[1] & 1u) != 0;
}

// a is an odd number of at least 3: a modulus for residue symbols, roots and Montgomery form.
inline bool IsOddAtLeastThree(const TBigInt& a) {
  return a.Sign != 0 && IsOdd(a) && !(a.Limbs[0] == 1 && a.Limbs[1] < 3);
}

// The length of |a|'s binary text: 1 for zero, as BigToBinaryString counts it.
inline uint32_t BitLength(const TBigInt& a) {
  const uint32_t n = a.Limbs[0];
  uint32_t top = a.Limbs[n];
  uint32_t bits = 0;
  while (top != 0) {
    ++bits;
    top >>= 1;
  }
  if (n == 1 && bits == 0) return 1;
  return (n - 1) * 31 + bits;
}

}  // namespace velmorax::values
