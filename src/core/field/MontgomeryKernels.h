// The Montgomery kernels on 64-bit words, least significant first: products through
// unsigned __int128, a squaring that forms each cross product once, modular addition and
// subtraction. A nonzero template argument N fixes the word count at compile time so that
// the loops of the usual field sizes unroll; N = 0 reads the count n at run time. Every
// output may be one of the inputs (results are formed in locals or the scratch first).
#pragma once

#include <cstdint>

namespace velmorax::field {

using Word = uint64_t;
using DoubleWord = unsigned __int128;

// x >= y over n words.
inline bool WordsNotBelow(const Word* x, const Word* y, uint32_t n) {
  for (uint32_t i = n; i-- > 0;) {
    if (x[i] != y[i]) return x[i] > y[i];
  }
  return true;
}

// x -= y over n words; returns the borrow.
inline Word SubtractWordsInPlace(Word* x, const Word* y, uint32_t n) {
  Word borrow = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const DoubleWord d = static_cast<DoubleWord>(x[i]) - y[i] - borrow;
    x[i] = static_cast<Word>(d);
    borrow = static_cast<Word>(d >> 64) & 1u;
  }
  return borrow;
}

// -m^-1 mod 2^64 for an odd m0 (Newton's iteration doubles the correct low bits).
inline Word NegatedInverse(Word m0) {
  Word x = m0;  // correct to 3 bits for odd m0
  for (int i = 0; i < 5; ++i) x *= 2 - m0 * x;
  return 0 - x;
}

// r := (x + y) mod m for x, y < m.
template <uint32_t N>
inline void AddModWords(Word* r, const Word* x, const Word* y, const Word* m, uint32_t n) {
  const uint32_t k = N != 0 ? N : n;
  Word carry = 0;
  for (uint32_t i = 0; i < k; ++i) {
    const DoubleWord s = static_cast<DoubleWord>(x[i]) + y[i] + carry;
    r[i] = static_cast<Word>(s);
    carry = static_cast<Word>(s >> 64);
  }
  if (carry != 0 || WordsNotBelow(r, m, k)) SubtractWordsInPlace(r, m, k);
}

// r := (x - y) mod m for x, y < m.
template <uint32_t N>
inline void SubtractModWords(Word* r, const Word* x, const Word* y, const Word* m, uint32_t n) {
  const uint32_t k = N != 0 ? N : n;
  Word borrow = 0;
  for (uint32_t i = 0; i < k; ++i) {
    const DoubleWord d = static_cast<DoubleWord>(x[i]) - y[i] - borrow;
    r[i] = static_cast<Word>(d);
    borrow = static_cast<Word>(d >> 64) & 1u;
  }
  if (borrow != 0) {
    Word carry = 0;
    for (uint32_t i = 0; i < k; ++i) {
      const DoubleWord s = static_cast<DoubleWord>(r[i]) + m[i] + carry;
      r[i] = static_cast<Word>(s);
      carry = static_cast<Word>(s >> 64);
    }
  }
}

// r := x * y / 2^(64k) mod m for x, y < m: one pass per word of y that adds x * y[i] and
// q * m together (q chosen to clear the lowest word), so that the two carry chains of a pass
// run side by side; t is scratch of k + 1 words.
template <uint32_t N>
inline void MultiplyMontgomeryWords(Word* r, const Word* x, const Word* y, const Word* m,
                                    Word negInverse, uint32_t n, Word* t) {
  const uint32_t k = N != 0 ? N : n;
  _Pragma("GCC unroll 20") for (uint32_t j = 0; j < k + 1; ++j) t[j] = 0;
  for (uint32_t i = 0; i < k; ++i) {
    const Word yi = y[i];
    DoubleWord product = static_cast<DoubleWord>(x[0]) * yi + t[0];
    Word productCarry = static_cast<Word>(product >> 64);
    const Word low = static_cast<Word>(product);
    const Word q = low * negInverse;
    DoubleWord reduction = static_cast<DoubleWord>(q) * m[0] + low;
    Word reductionCarry = static_cast<Word>(reduction >> 64);
    _Pragma("GCC unroll 20") for (uint32_t j = 1; j < k; ++j) {
      product = static_cast<DoubleWord>(x[j]) * yi + t[j] + productCarry;
      productCarry = static_cast<Word>(product >> 64);
      reduction = static_cast<DoubleWord>(q) * m[j] + static_cast<Word>(product) + reductionCarry;
      reductionCarry = static_cast<Word>(reduction >> 64);
      t[j - 1] = static_cast<Word>(reduction);
    }
    const DoubleWord top = static_cast<DoubleWord>(t[k]) + productCarry + reductionCarry;
    t[k - 1] = static_cast<Word>(top);
    t[k] = static_cast<Word>(top >> 64);
  }
  // t < 2m here, so one subtraction brings it into [0, m).
  if (t[k] != 0 || WordsNotBelow(t, m, k)) SubtractWordsInPlace(t, m, k);
  _Pragma("GCC unroll 20") for (uint32_t j = 0; j < k; ++j) r[j] = t[j];
}

// r := x^2 / 2^(64k) mod m for x < m: the square's cross products are formed once (two rows
// at a time, so that two carry chains run side by side) and doubled with the diagonal added,
// then the 2k-word square is reduced two rows at a time; t is scratch of 2k + 1 words.
template <uint32_t N>
inline void SquareMontgomeryWords(Word* r, const Word* x, const Word* m, Word negInverse,
                                  uint32_t n, Word* t) {
  const uint32_t k = N != 0 ? N : n;
  _Pragma("GCC unroll 40") for (uint32_t j = 0; j < 2 * k + 1; ++j) t[j] = 0;
  // Cross products x[i] * x[j], j > i, at position i + j; rows i and i + 1 together.
  uint32_t i = 0;
  for (; i + 2 < k; i += 2) {
    const Word a = x[i];
    const Word b = x[i + 1];
    // Position 2i + 1: only row i (x[i] * x[i + 1]).
    DoubleWord s0 = static_cast<DoubleWord>(a) * b + t[2 * i + 1];
    t[2 * i + 1] = static_cast<Word>(s0);
    Word c0 = static_cast<Word>(s0 >> 64);
    // Position 2i + 2: only row i (row i + 1 starts above its diagonal).
    s0 = static_cast<DoubleWord>(a) * x[i + 2] + t[2 * i + 2] + c0;
    t[2 * i + 2] = static_cast<Word>(s0);
    c0 = static_cast<Word>(s0 >> 64);
    Word c1 = 0;
    // Positions 2i + 3 .. i + k - 1: row i (x[i] * x[p - i]) then row i + 1 (x[i+1] * x[p-i-1]).
    _Pragma("GCC unroll 20") for (uint32_t j = i + 3; j < k; ++j) {
      s0 = static_cast<DoubleWord>(a) * x[j] + t[i + j] + c0;
      c0 = static_cast<Word>(s0 >> 64);
      const DoubleWord s1 = static_cast<DoubleWord>(b) * x[j - 1] + static_cast<Word>(s0) + c1;
      c1 = static_cast<Word>(s1 >> 64);
      t[i + j] = static_cast<Word>(s1);
    }
    // Position i + k: row i's carry and row i + 1's last product; then its carry.
    const DoubleWord s1 = static_cast<DoubleWord>(b) * x[k - 1] + t[i + k] + c0 + c1;
    t[i + k] = static_cast<Word>(s1);
    t[i + k + 1] = static_cast<Word>(s1 >> 64);
  }
  for (; i + 1 < k; ++i) {
    const Word a = x[i];
    Word carry = 0;
    _Pragma("GCC unroll 20") for (uint32_t j = i + 1; j < k; ++j) {
      const DoubleWord s = static_cast<DoubleWord>(a) * x[j] + t[i + j] + carry;
      t[i + j] = static_cast<Word>(s);
      carry = static_cast<Word>(s >> 64);
    }
    t[i + k] = carry;
  }
  // Double the cross products and add the diagonal squares.
  Word shifted = 0;
  Word carry = 0;
  _Pragma("GCC unroll 20") for (uint32_t j = 0; j < k; ++j) {
    const DoubleWord square = static_cast<DoubleWord>(x[j]) * x[j];
    const Word low = t[2 * j];
    const Word high = t[2 * j + 1];
    const Word doubledLow = (low << 1) | shifted;
    const Word doubledHigh = (high << 1) | (low >> 63);
    shifted = high >> 63;
    DoubleWord s = static_cast<DoubleWord>(doubledLow) + static_cast<Word>(square) + carry;
    t[2 * j] = static_cast<Word>(s);
    s = static_cast<DoubleWord>(doubledHigh) + static_cast<Word>(square >> 64) +
        static_cast<Word>(s >> 64);
    t[2 * j + 1] = static_cast<Word>(s);
    carry = static_cast<Word>(s >> 64);
  }
  // Montgomery reduction of the 2k words, rows i and i + 1 (each clearing one word) together.
  Word top = 0;  // carry into position i + k
  i = 0;
  for (; i + 1 < k; i += 2) {
    const Word q0 = t[i] * negInverse;
    DoubleWord s0 = static_cast<DoubleWord>(q0) * m[0] + t[i];
    Word c0 = static_cast<Word>(s0 >> 64);
    s0 = static_cast<DoubleWord>(q0) * m[1] + t[i + 1] + c0;
    c0 = static_cast<Word>(s0 >> 64);
    const Word a = static_cast<Word>(s0);
    const Word q1 = a * negInverse;
    DoubleWord s1 = static_cast<DoubleWord>(q1) * m[0] + a;
    Word c1 = static_cast<Word>(s1 >> 64);
    _Pragma("GCC unroll 20") for (uint32_t j = 2; j < k; ++j) {
      s0 = static_cast<DoubleWord>(q0) * m[j] + t[i + j] + c0;
      c0 = static_cast<Word>(s0 >> 64);
      s1 = static_cast<DoubleWord>(q1) * m[j - 1] + static_cast<Word>(s0) + c1;
      c1 = static_cast<Word>(s1 >> 64);
      t[i + j] = static_cast<Word>(s1);
    }
    const DoubleWord v = static_cast<DoubleWord>(t[i + k]) + c0 + top;
    s1 = static_cast<DoubleWord>(q1) * m[k - 1] + static_cast<Word>(v) + c1;
    t[i + k] = static_cast<Word>(s1);
    const DoubleWord w = static_cast<DoubleWord>(t[i + k + 1]) + static_cast<Word>(s1 >> 64) +
                         static_cast<Word>(v >> 64);
    t[i + k + 1] = static_cast<Word>(w);
    top = static_cast<Word>(w >> 64);
  }
  if (i < k) {
    const Word q = t[i] * negInverse;
    Word c = 0;
    _Pragma("GCC unroll 20") for (uint32_t j = 0; j < k; ++j) {
      const DoubleWord s = static_cast<DoubleWord>(q) * m[j] + t[i + j] + c;
      t[i + j] = static_cast<Word>(s);
      c = static_cast<Word>(s >> 64);
    }
    const DoubleWord s = static_cast<DoubleWord>(t[i + k]) + c + top;
    t[i + k] = static_cast<Word>(s);
    top = static_cast<Word>(s >> 64);
  }
  Word* high = t + k;
  if (top != 0 || WordsNotBelow(high, m, k)) SubtractWordsInPlace(high, m, k);
  _Pragma("GCC unroll 20") for (uint32_t j = 0; j < k; ++j) r[j] = high[j];
}

}  // namespace velmorax::field
