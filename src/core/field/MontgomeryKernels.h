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

// r := x * y / 2^(64k) mod m for x, y < m (coarsely integrated operand scanning); t is
// scratch of k + 2 words.
template <uint32_t N>
inline void MultiplyMontgomeryWords(Word* r, const Word* x, const Word* y, const Word* m,
                                    Word negInverse, uint32_t n, Word* t) {
  const uint32_t k = N != 0 ? N : n;
  for (uint32_t j = 0; j < k + 2; ++j) t[j] = 0;
  for (uint32_t i = 0; i < k; ++i) {
    const Word yi = y[i];
    Word carry = 0;
    for (uint32_t j = 0; j < k; ++j) {
      const DoubleWord s = static_cast<DoubleWord>(x[j]) * yi + t[j] + carry;
      t[j] = static_cast<Word>(s);
      carry = static_cast<Word>(s >> 64);
    }
    DoubleWord s = static_cast<DoubleWord>(t[k]) + carry;
    t[k] = static_cast<Word>(s);
    t[k + 1] = static_cast<Word>(s >> 64);

    const Word q = t[0] * negInverse;
    s = static_cast<DoubleWord>(q) * m[0] + t[0];
    carry = static_cast<Word>(s >> 64);
    for (uint32_t j = 1; j < k; ++j) {
      s = static_cast<DoubleWord>(q) * m[j] + t[j] + carry;
      t[j - 1] = static_cast<Word>(s);
      carry = static_cast<Word>(s >> 64);
    }
    s = static_cast<DoubleWord>(t[k]) + carry;
    t[k - 1] = static_cast<Word>(s);
    t[k] = t[k + 1] + static_cast<Word>(s >> 64);
  }
  // t < 2m here, so one subtraction brings it into [0, m).
  if (t[k] != 0 || WordsNotBelow(t, m, k)) SubtractWordsInPlace(t, m, k);
  for (uint32_t j = 0; j < k; ++j) r[j] = t[j];
}

// r := x^2 / 2^(64k) mod m for x < m: the square's cross products are formed once and
// doubled, then the 2k-word square is reduced; t is scratch of 2k + 1 words.
template <uint32_t N>
inline void SquareMontgomeryWords(Word* r, const Word* x, const Word* m, Word negInverse,
                                  uint32_t n, Word* t) {
  const uint32_t k = N != 0 ? N : n;
  for (uint32_t j = 0; j < 2 * k + 1; ++j) t[j] = 0;
  for (uint32_t i = 0; i + 1 < k; ++i) {
    const Word xi = x[i];
    Word carry = 0;
    for (uint32_t j = i + 1; j < k; ++j) {
      const DoubleWord s = static_cast<DoubleWord>(xi) * x[j] + t[i + j] + carry;
      t[i + j] = static_cast<Word>(s);
      carry = static_cast<Word>(s >> 64);
    }
    t[i + k] = carry;
  }
  // Double the cross products and add the diagonal squares.
  Word shifted = 0;
  Word carry = 0;
  for (uint32_t i = 0; i < k; ++i) {
    const DoubleWord square = static_cast<DoubleWord>(x[i]) * x[i];
    const Word low = t[2 * i];
    const Word high = t[2 * i + 1];
    const Word doubledLow = (low << 1) | shifted;
    const Word doubledHigh = (high << 1) | (low >> 63);
    shifted = high >> 63;
    DoubleWord s = static_cast<DoubleWord>(doubledLow) + static_cast<Word>(square) + carry;
    t[2 * i] = static_cast<Word>(s);
    s = static_cast<DoubleWord>(doubledHigh) + static_cast<Word>(square >> 64) +
        static_cast<Word>(s >> 64);
    t[2 * i + 1] = static_cast<Word>(s);
    carry = static_cast<Word>(s >> 64);
  }
  // Montgomery reduction of the 2k words, one word of q per pass.
  Word top = 0;
  for (uint32_t i = 0; i < k; ++i) {
    const Word q = t[i] * negInverse;
    Word c = 0;
    for (uint32_t j = 0; j < k; ++j) {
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
  for (uint32_t j = 0; j < k; ++j) r[j] = high[j];
}

}  // namespace velmorax::field
