// The 64-bit word vocabulary of the word kernels: spans of words, least significant first,
// with products and quotient estimates formed through unsigned __int128. The integer
// records convert to words once per operation (WordPacking.h) and back once at the end.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

namespace velmorax::words {

using Word = uint64_t;
using DoubleWord = unsigned __int128;

inline constexpr uint32_t kWordBits = 64;

// The count without leading zero words; at least 1 (a zero keeps one word).
inline uint32_t TrimmedWords(const Word* w, uint32_t n) {
  while (n > 1 && w[n - 1] == 0) --n;
  return n == 0 ? 1 : n;
}

inline bool IsZeroWords(const Word* w, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (w[i] != 0) return false;
  }
  return true;
}

// The number of significant bits of w[0 .. n-1] (0 for zero).
inline uint64_t WordsBitLength(const Word* w, uint32_t n) {
  while (n > 0 && w[n - 1] == 0) --n;
  return n == 0 ? 0 : uint64_t{kWordBits} * (n - 1) + std::bit_width(w[n - 1]);
}

// -1, 0 or +1 as x < y, x = y, x > y over n words each.
inline int CompareWords(const Word* x, const Word* y, uint32_t n) {
  for (uint32_t i = n; i-- > 0;) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

// z := x - y over n words; returns the borrow (0 or 1). z may be x or y.
inline Word SubtractWords(Word* z, const Word* x, const Word* y, uint32_t n) {
  Word borrow = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const DoubleWord d = static_cast<DoubleWord>(x[i]) - y[i] - borrow;
    z[i] = static_cast<Word>(d);
    borrow = static_cast<Word>(d >> kWordBits) & 1u;
  }
  return borrow;
}

// z := x + y over n words; returns the carry (0 or 1). z may be x or y.
inline Word AddWords(Word* z, const Word* x, const Word* y, uint32_t n) {
  Word carry = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const DoubleWord s = static_cast<DoubleWord>(x[i]) + y[i] + carry;
    z[i] = static_cast<Word>(s);
    carry = static_cast<Word>(s >> kWordBits);
  }
  return carry;
}

// Calls run(std::integral_constant<uint32_t, N>{}) for the N among Counts that equals n and
// returns true; returns false, without calling run, when n is none of them. The kernels keep
// unrolled copies for the usual sizes and pick theirs with it.
template <uint32_t... Counts, class Run>
inline bool RunForFixedCount(uint32_t n, Run&& run) {
  return ((n == Counts && (run(std::integral_constant<uint32_t, Counts>{}), true)) || ...);
}

}  // namespace velmorax::words
