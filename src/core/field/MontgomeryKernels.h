// The Montgomery kernels on 64-bit words, least significant first: products through
// unsigned __int128, a squaring that forms each cross product once, modular addition and
// subtraction. A nonzero template argument N fixes the word count at compile time so that
// the loops of the usual field sizes unroll; N = 0 reads the count n at run time. Every
// output may be one of the inputs (results are formed in locals or the scratch first).
#pragma once

#include <cstdint>

#include "Words.h"

namespace velmorax::field {

using words::DoubleWord;
using words::Word;

// a * b + c + d as (high, low): the sum fits two words. Written with word additions and
// their carries, which the compiler turns into add/adc without spilling a 128-bit value.
inline Word MultiplyAdd(Word a, Word b, Word c, Word d, Word& high) {
  const DoubleWord product = static_cast<DoubleWord>(a) * b;
  Word low = static_cast<Word>(product);
  Word h = static_cast<Word>(product >> 64);
  low += c;
  h += low < c ? 1 : 0;
  low += d;
  h += low < d ? 1 : 0;
  high = h;
  return low;
}

// From this word count up the products run in column order (the kernels below); under it
// the interleaved row passes, which unroll fully there and measured faster.
inline constexpr uint32_t kColumnOrderWords = 11;

// x >= y over n words.
inline bool WordsNotBelow(const Word* x, const Word* y, uint32_t n) {
  for (uint32_t i = n; i-- > 0;) {
    if (x[i] != y[i]) return x[i] > y[i];
  }
  return true;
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
  if (carry != 0 || WordsNotBelow(r, m, k)) words::SubtractWords(r, r, m, k);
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

// (c2, c1, c0) += a * b: a three-word column accumulator of the product-scanning kernels,
// where each product costs one short carry chain instead of a chain through a whole row.
inline void AccumulateProduct(Word a, Word b, Word& c0, Word& c1, Word& c2) {
  const DoubleWord product = static_cast<DoubleWord>(a) * b;
  const DoubleWord sum = ((static_cast<DoubleWord>(c1) << 64) | c0) + product;
  c2 += sum < product ? 1 : 0;
  c0 = static_cast<Word>(sum);
  c1 = static_cast<Word>(sum >> 64);
}

// The product-scanning (column) frame of the kernels below: column i first gathers the
// operand products of word i (addProducts(i, c0, c1, c2)), then every q[j] * m[i - j]; below
// column N it picks q[i] to clear the column, from column N on it yields word i - N of the
// result r := (operand product) / 2^(64N) mod m. Every product is a short carry chain into
// the column accumulator, none a chain through a whole row, and with N fixed the columns
// unroll in full.
template <uint32_t N, class AddProducts>
inline void ReduceByColumns(Word* r, const Word* m, Word negInverse, AddProducts addProducts) {
  Word q[N];
  Word out[N];
  Word c0 = 0, c1 = 0, c2 = 0;
  _Pragma("GCC unroll 40") for (uint32_t i = 0; i < 2 * N - 1; ++i) {
    addProducts(i, c0, c1, c2);
    if (i < N) {
      _Pragma("GCC unroll 20") for (uint32_t j = 0; j < i; ++j) {
        AccumulateProduct(q[j], m[i - j], c0, c1, c2);
      }
      q[i] = c0 * negInverse;
      AccumulateProduct(q[i], m[0], c0, c1, c2);  // c0 becomes 0
    } else {
      _Pragma("GCC unroll 20") for (uint32_t j = i - N + 1; j < N; ++j) {
        AccumulateProduct(q[j], m[i - j], c0, c1, c2);
      }
      out[i - N] = c0;
    }
    c0 = c1;
    c1 = c2;
    c2 = 0;
  }
  out[N - 1] = c0;
  // The result plus c1 * 2^(64N) is below 2m: one subtraction at most.
  if (c1 != 0 || WordsNotBelow(out, m, N)) words::SubtractWords(out, out, m, N);
  _Pragma("GCC unroll 20") for (uint32_t j = 0; j < N; ++j) r[j] = out[j];
}

// r := x * y / 2^(64N) mod m for x, y < m in column order: column i takes x[j] * y[i - j].
template <uint32_t N>
inline void MultiplyMontgomeryWordsColumns(Word* r, const Word* x, const Word* y, const Word* m,
                                           Word negInverse) {
  ReduceByColumns<N>(r, m, negInverse, [x, y](uint32_t i, Word& c0, Word& c1, Word& c2) {
    const uint32_t first = i < N ? 0 : i - N + 1;
    const uint32_t last = i < N ? i : N - 1;
    _Pragma("GCC unroll 20") for (uint32_t j = first; j <= last; ++j) {
      AccumulateProduct(x[j], y[i - j], c0, c1, c2);
    }
  });
}

// r := x^2 / 2^(64N) mod m for x < m in column order: column i doubles the sum of its cross
// products x[j] * x[i - j] (j < i - j, so each is formed once) and adds the square of x[i/2]
// when i is even.
template <uint32_t N>
inline void SquareMontgomeryWordsColumns(Word* r, const Word* x, const Word* m, Word negInverse) {
  ReduceByColumns<N>(r, m, negInverse, [x](uint32_t i, Word& c0, Word& c1, Word& c2) {
    const uint32_t first = i < N ? 0 : i - N + 1;
    Word d0 = 0, d1 = 0, d2 = 0;
    _Pragma("GCC unroll 20") for (uint32_t j = first; j < i - j; ++j) {
      AccumulateProduct(x[j], x[i - j], d0, d1, d2);
    }
    // c += 2 * d: a column has at most N / 2 cross products, each below 2^128, so the
    // doubled sum still fits three words.
    const DoubleWord doubledLow = static_cast<DoubleWord>((d1 << 1) | (d0 >> 63)) << 64 | d0 << 1;
    const DoubleWord low = (static_cast<DoubleWord>(c1) << 64 | c0) + doubledLow;
    c2 += ((d2 << 1) | (d1 >> 63)) + (low < doubledLow ? 1 : 0);
    c0 = static_cast<Word>(low);
    c1 = static_cast<Word>(low >> 64);
    if (i % 2 == 0) AccumulateProduct(x[i / 2], x[i / 2], c0, c1, c2);
  });
}

// t := x * y / 2^(64k) mod m plus at most one m (t < 2m, t[k] is 0 or 1) for x < 2^(64k) and
// y < m: one pass per word of y that adds x * y[i] and q * m together (q chosen to clear the
// lowest word), so that the two carry chains of a pass run side by side. t holds k + 1
// words; it may not be x or y. No branch depends on a value: the constant-time field runs
// the same passes and only reduces differently.
template <uint32_t N>
inline void MultiplyMontgomeryPasses(Word* t, const Word* x, const Word* y, const Word* m,
                                     Word negInverse, uint32_t n) {
  const uint32_t k = N != 0 ? N : n;
  _Pragma("GCC unroll 20") for (uint32_t j = 0; j < k + 1; ++j) t[j] = 0;
  for (uint32_t i = 0; i < k; ++i) {
    const Word yi = y[i];
    Word productCarry = 0;
    const Word low = MultiplyAdd(x[0], yi, t[0], 0, productCarry);
    const Word q = low * negInverse;
    Word reductionCarry = 0;
    MultiplyAdd(q, m[0], low, 0, reductionCarry);  // the low word becomes 0
    _Pragma("GCC unroll 20") for (uint32_t j = 1; j < k; ++j) {
      const Word product = MultiplyAdd(x[j], yi, t[j], productCarry, productCarry);
      t[j - 1] = MultiplyAdd(q, m[j], product, reductionCarry, reductionCarry);
    }
    Word top = t[k] + productCarry;
    Word carry = top < productCarry ? 1 : 0;
    top += reductionCarry;
    carry += top < reductionCarry ? 1 : 0;
    t[k - 1] = top;
    t[k] = carry;
  }
}

// t := x^2 / 2^(64k) mod m plus at most one m (t < 2m, t[k] is 0 or 1) for x < m, in the
// pass structure of the multiplication: pass i adds x[i] * (x[i] + 2 * the words of x above
// i) at word i and up, so each cross product is formed once, and the reduction runs beside
// it. t holds k + 1 words and may not be x; no branch depends on a value.
template <uint32_t N>
inline void SquareMontgomeryPasses(Word* t, const Word* x, const Word* m, Word negInverse,
                                   uint32_t n) {
  const uint32_t k = N != 0 ? N : n;
  _Pragma("GCC unroll 20") for (uint32_t j = 0; j < k + 1; ++j) t[j] = 0;
  const Word topBit = 0 - (x[k - 1] >> 63);  // all ones when x's top bit is set
  // One pass per word of x; with i known at compile time the branches on j fall away, so
  // the passes of the usual field sizes are laid out in full. i and j are positions, never
  // values.
  const auto pass = [&](uint32_t i) {
    const Word xi = x[i];
    Word productCarry = 0;
    const Word low = i == 0 ? MultiplyAdd(xi, xi, t[0], 0, productCarry) : t[0];
    const Word q = low * negInverse;
    Word reductionCarry = 0;
    MultiplyAdd(q, m[0], low, 0, reductionCarry);  // the low word becomes 0
    _Pragma("GCC unroll 20") for (uint32_t j = 1; j < k; ++j) {
      Word sum = t[j];
      if (j == i) {
        sum = MultiplyAdd(xi, xi, sum, productCarry, productCarry);
      } else if (j > i) {
        // Word j of 2 * (x's words above i): x[j] shifted, with x[j - 1]'s top bit unless
        // that is x[i] itself.
        const Word doubled = (x[j] << 1) | (j == i + 1 ? 0 : x[j - 1] >> 63);
        sum = MultiplyAdd(xi, doubled, sum, productCarry, productCarry);
      }
      t[j - 1] = MultiplyAdd(q, m[j], sum, reductionCarry, reductionCarry);
    }
    // Word k: the top bit of 2 * x[k - 1] when it lies above i, and the two carries.
    const Word extra = i + 1 < k ? (xi & topBit) : 0;
    Word top = t[k] + productCarry;
    Word carry = top < productCarry ? 1 : 0;
    top += reductionCarry;
    carry += top < reductionCarry ? 1 : 0;
    top += extra;
    carry += top < extra ? 1 : 0;
    t[k - 1] = top;
    t[k] = carry;
  };
  if constexpr (N != 0 && N <= 10) {
    _Pragma("GCC unroll 10") for (uint32_t i = 0; i < k; ++i) pass(i);
  } else {
    for (uint32_t i = 0; i < k; ++i) pass(i);
  }
}

// r := x * y / 2^(64k) mod m for x, y < m: column order from kColumnOrderWords words up, the
// passes below it; t is scratch of k + 1 words.
template <uint32_t N>
inline void MultiplyMontgomeryWords(Word* r, const Word* x, const Word* y, const Word* m,
                                    Word negInverse, uint32_t n, Word* t) {
  if constexpr (N >= kColumnOrderWords) {
    (void)n;
    (void)t;
    MultiplyMontgomeryWordsColumns<N>(r, x, y, m, negInverse);
  } else {
    const uint32_t k = N != 0 ? N : n;
    MultiplyMontgomeryPasses<N>(t, x, y, m, negInverse, n);
    if (t[k] != 0 || WordsNotBelow(t, m, k)) words::SubtractWords(t, t, m, k);
    _Pragma("GCC unroll 20") for (uint32_t j = 0; j < k; ++j) r[j] = t[j];
  }
}

// r := x^2 / 2^(64k) mod m for x < m: column order from kColumnOrderWords words up, the
// passes below it; t is scratch of k + 1 words.
template <uint32_t N>
inline void SquareMontgomeryWords(Word* r, const Word* x, const Word* m, Word negInverse,
                                  uint32_t n, Word* t) {
  if constexpr (N >= kColumnOrderWords) {
    (void)n;
    (void)t;
    SquareMontgomeryWordsColumns<N>(r, x, m, negInverse);
  } else {
    const uint32_t k = N != 0 ? N : n;
    SquareMontgomeryPasses<N>(t, x, m, negInverse, n);
    if (t[k] != 0 || WordsNotBelow(t, m, k)) words::SubtractWords(t, t, m, k);
    _Pragma("GCC unroll 20") for (uint32_t j = 0; j < k; ++j) r[j] = t[j];
  }
}

// r := x * b mod m for x < m and a small plain b (below 2^32): one pass of word products,
// then the quotient estimated from the top words (normalised by m's leading zero bits,
// `shift`) is taken off, with at most two corrections. In Montgomery form x*R times a plain b
// is (x*b)*R, so a power of a small base needs no Montgomery product for its multiplications.
template <uint32_t N>
inline void MultiplySmallModWords(Word* r, const Word* x, Word b, const Word* m, uint32_t n,
                                  unsigned shift) {
  static_assert(N != 0, "the word count is fixed at compile time");
  const uint32_t k = N;
  (void)n;
  Word v[N + 1];
  Word carry = 0;
  _Pragma("GCC unroll 20") for (uint32_t j = 0; j < k; ++j) {
    v[j] = MultiplyAdd(x[j], b, 0, carry, carry);
  }
  v[k] = carry;
  const auto normalised = [shift](Word high, Word low) {
    return shift == 0 ? high : (high << shift) | (low >> (64 - shift));
  };
  const Word below = k >= 2 ? v[k - 2] : 0;
  const Word vTop = normalised(v[k], v[k - 1]);
  const Word vNext = normalised(v[k - 1], below);
  const Word mTop = normalised(m[k - 1], k >= 2 ? m[k - 2] : 0);
  // V < b * m keeps the estimate below 2^33, and it exceeds the quotient by at most 2.
  const Word q = static_cast<Word>(((static_cast<DoubleWord>(vTop) << 64) | vNext) / mTop);
  Word productCarry = 0;
  Word borrow = 0;
  _Pragma("GCC unroll 20") for (uint32_t j = 0; j < k; ++j) {
    const Word product = MultiplyAdd(q, m[j], 0, productCarry, productCarry);
    const DoubleWord d = static_cast<DoubleWord>(v[j]) - product - borrow;
    v[j] = static_cast<Word>(d);
    borrow = static_cast<Word>(d >> 64) & 1u;
  }
  v[k] = v[k] - productCarry - borrow;
  while (v[k] != 0) {  // below zero: add m back
    Word c = 0;
    for (uint32_t j = 0; j < k; ++j) {
      const DoubleWord sum = static_cast<DoubleWord>(v[j]) + m[j] + c;
      v[j] = static_cast<Word>(sum);
      c = static_cast<Word>(sum >> 64);
    }
    v[k] += c;
  }
  _Pragma("GCC unroll 20") for (uint32_t j = 0; j < k; ++j) r[j] = v[j];
}

}  // namespace velmorax::field
