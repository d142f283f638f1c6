// Small values as integer records, shared by every layer above the integers: constants from
// a machine word, powers of two, bit lengths and tests against small values, without going
// through decimal text.
#pragma once

#include <cstdint>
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
