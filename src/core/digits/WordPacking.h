// Conversions between base-2^31 digit spans (the layout of the integer records) and 64-bit
// word spans, both least significant first, done once at the boundary of an operation.
#pragma once

#include <cstdint>

#include "Words.h"

namespace velmorax::words {

// The number of words that hold any value of nd digits.
inline constexpr uint32_t WordsForDigits(uint32_t nd) {
  return static_cast<uint32_t>((31 * static_cast<uint64_t>(nd) + 63) / 64);
}

// The number of digits that hold a value of the given bit length (1 for zero).
inline constexpr uint32_t DigitsForBits(uint64_t bits) {
  return bits == 0 ? 1 : static_cast<uint32_t>((bits + 30) / 31);
}

// Values of up to this many digits (below 2^124) fit one double word.
inline constexpr uint32_t kShortDigits = 4;

// The value of d[0 .. nd-1] for nd <= kShortDigits.
inline DoubleWord PackShortDigits(const uint32_t* d, uint32_t nd) {
  DoubleWord value = 0;
  for (uint32_t i = nd; i-- > 0;) value = (value << 31) | d[i];
  return value;
}

// w[0 .. nw-1] := the value of d[0 .. nd-1]. Returns false when the value needs more than
// nw words (w then holds its low nw words). w must not overlap d.
bool PackDigits(const uint32_t* d, uint32_t nd, Word* w, uint32_t nw);

// d[0 .. nd-1] := the value of w[0 .. nw-1] in base 2^31, for 31 * nd at least its bit
// length (higher bits are dropped). d must not overlap w.
void UnpackWords(const Word* w, uint32_t nw, uint32_t* d, uint32_t nd);

}  // namespace velmorax::words
