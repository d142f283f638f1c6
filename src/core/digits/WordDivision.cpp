// Algorithm D on 64-bit words. Both operands are shifted left until the divisor's top bit is
// set; each quotient word then comes from the dividend's top three words and the divisor's
// top two by a 3-by-2 division, which is exact or one too large, so at most one add-back
// follows the multiply-subtract.
#include "WordDivision.h"

#include <bit>

#include "BigDigitKernels.h"

namespace velmorax::words {

namespace {

using kernels::ScratchWords;

constexpr Word kAllOnes = ~Word{0};

DoubleWord Join(Word high, Word low) {
  return (static_cast<DoubleWord>(high) << kWordBits) | low;
}

Word High(DoubleWord t) {
  return static_cast<Word>(t >> kWordBits);
}

// The shifts carry the last word read in a local: a vectorised loop would reload, as one
// 16-byte read, pairs of words just stored one by one, and stall on every such read.

// x[0 .. n] := x[0 .. n-1] shifted left by s < 64 bits (x[n] takes the bits pushed out).
void ShiftLeftInPlace(Word* x, uint32_t n, uint32_t s) {
  if (s == 0) {
    x[n] = 0;
    return;
  }
  Word above = 0;
  for (uint32_t i = n; i-- > 0;) {
    const Word word = x[i];
    x[i + 1] = above | (word >> (kWordBits - s));
    above = word << s;
  }
  x[0] = above;
}

// x[0 .. n-1] := x shifted right by s < 64 bits, with x[n] supplying the bits shifted in.
void ShiftRightInPlace(Word* x, uint32_t n, uint32_t s) {
  if (s == 0) return;
  Word below = x[0] >> s;
  for (uint32_t i = 0; i < n; ++i) {
    const Word word = x[i + 1];
    x[i] = below | (word << (kWordBits - s));
    below = word >> s;
  }
}

// x[0 .. n-1] -= q * v[0 .. n-1]; returns the high word still to subtract above x[n-1]. A
// nonzero N fixes n, so that the loop unrolls for the short divisors.
template <uint32_t N>
Word SubtractMultiple(Word* x, const Word* v, uint32_t count, Word q) {
  const uint32_t n = N != 0 ? N : count;
  Word carry = 0;
  uint32_t i = 0;
  for (; i + 1 < n; i += 2) {
    const DoubleWord p0 = static_cast<DoubleWord>(q) * v[i];
    const DoubleWord p1 = static_cast<DoubleWord>(q) * v[i + 1];
    // (p1 << 64) + p0 + carry as three words
    const DoubleWord s0 = p0 + carry;
    const DoubleWord s1 = p1 + High(s0);
    const Word l0 = static_cast<Word>(s0);
    const Word l1 = static_cast<Word>(s1);
    const DoubleWord xx = Join(x[i + 1], x[i]);
    const DoubleWord ll = Join(l1, l0);
    x[i] = static_cast<Word>(xx - ll);
    x[i + 1] = High(xx - ll);
    carry = High(s1) + (xx < ll ? 1 : 0);
  }
  for (; i < n; ++i) {
    const DoubleWord product = static_cast<DoubleWord>(q) * v[i] + carry;
    const Word low = static_cast<Word>(product);
    const Word xi = x[i];
    x[i] = xi - low;
    carry = High(product) + (xi < low ? 1 : 0);
  }
  return carry;
}

}  // namespace

Word Reciprocal2By1(Word d) {
  // (2^128 - 1) - 2^64 * d = (2^64 - 1 - d) * 2^64 + (2^64 - 1), whose quotient by d fits a
  // word because d is normalised.
  return static_cast<Word>(Join(~d, kAllOnes) / d);
}

Word Reciprocal3By2(Word d1, Word d0) {
  // Start from the reciprocal of d1 and correct it for d0, as in the paper's algorithm 6.
  Word v = Reciprocal2By1(d1);
  Word p = d1 * v;
  p += d0;
  if (p < d0) {
    --v;
    if (p >= d1) {
      --v;
      p -= d1;
    }
    p -= d1;
  }
  const DoubleWord t = static_cast<DoubleWord>(v) * d0;
  const Word t1 = High(t);
  const Word t0 = static_cast<Word>(t);
  p += t1;
  if (p < t1) {
    --v;
    if (p > d1 || (p == d1 && t0 >= d0)) --v;
  }
  return v;
}

Word Divide2By1(Word u1, Word u0, Word d, Word v, Word& rest) {
  const DoubleWord estimate = static_cast<DoubleWord>(v) * u1 + Join(u1, u0);
  Word q = High(estimate) + 1;
  Word r = u0 - q * d;
  if (r > static_cast<Word>(estimate)) {
    --q;
    r += d;
  }
  if (r >= d) {  // rare
    ++q;
    r -= d;
  }
  rest = r;
  return q;
}

Word Divide3By2(Word u2, Word u1, Word u0, Word d1, Word d0, Word v, Word& rest1, Word& rest0) {
  const DoubleWord estimate = static_cast<DoubleWord>(v) * u2 + Join(u2, u1);
  Word q = High(estimate);
  const Word q0 = static_cast<Word>(estimate);
  const DoubleWord d = Join(d1, d0);
  // The remainder for the candidate q + 1, modulo 2^128.
  DoubleWord r = Join(u1 - q * d1, u0) - static_cast<DoubleWord>(d0) * q - d;
  ++q;
  if (High(r) >= q0) {
    --q;
    r += d;
  }
  if (r >= d) {  // rare
    ++q;
    r -= d;
  }
  rest1 = High(r);
  rest0 = static_cast<Word>(r);
  return q;
}

namespace {

// x mod m, and with kQuotient also q[0 .. nx-1] := x div m: one 2-by-1 or 3-by-2 division
// per word.
template <bool kQuotient>
DoubleWord DivideByDoubleWord(const Word* x, uint32_t nx, DoubleWord m, Word* q) {
  if (nx == 0) return 0;
  // The words of x shifted left by the divisor's normalising shift, from the top; the
  // bits pushed out of the top word come first.
  const Word high = High(m);
  const uint32_t shift = static_cast<uint32_t>(high != 0 ? std::countl_zero(high)
                                                         : std::countl_zero(static_cast<Word>(m)));
  const auto shifted = [x, shift](uint32_t i) -> Word {
    if (shift == 0) return x[i];
    return (x[i] << shift) | (i > 0 ? x[i - 1] >> (kWordBits - shift) : 0);
  };
  const Word spill = shift == 0 ? 0 : x[nx - 1] >> (kWordBits - shift);
  if (high == 0) {
    const Word d = static_cast<Word>(m) << shift;
    const Word v = Reciprocal2By1(d);
    Word rest = spill;  // below 2^shift, so below d
    for (uint32_t i = nx; i-- > 0;) {
      const Word word = Divide2By1(rest, shifted(i), d, v, rest);
      if constexpr (kQuotient) q[i] = word;
    }
    return rest >> shift;
  }
  const DoubleWord d = m << shift;
  const Word d1 = High(d);
  const Word d0 = static_cast<Word>(d);
  const Word v = Reciprocal3By2(d1, d0);
  // The spill is below 2^shift, so below d1: the top two words of the shifted x meet the
  // precondition of the 3-by-2 division already. For nx = 1 they are x itself, below
  // 2^64 <= m.
  Word rest1 = spill;
  Word rest0 = shifted(nx - 1);
  uint32_t i = nx - 1;
  if constexpr (kQuotient) q[i] = 0;
  while (i-- > 0) {
    const Word word = Divide3By2(rest1, rest0, shifted(i), d1, d0, v, rest1, rest0);
    if constexpr (kQuotient) q[i] = word;
  }
  return Join(rest1, rest0) >> shift;
}

}  // namespace

DoubleWord RemainderByDoubleWord(const Word* x, uint32_t nx, DoubleWord m) {
  return DivideByDoubleWord<false>(x, nx, m, nullptr);
}

namespace {

// The quotient steps of algorithm D on x[0 .. nx] (shifted, with its spill word) by the
// normalised d[0 .. nm-1], leaving the shifted remainder in x[0 .. nm-1] and, when q is not
// null, the quotient in q[0 .. nx-nm]. A nonzero N fixes nm at compile time.
template <uint32_t N>
void DivideNormalised(Word* x, uint32_t nx, const Word* d, uint32_t count, Word* q) {
  const uint32_t nm = N != 0 ? N : count;
  const Word d1 = d[nm - 1];
  const Word d0 = d[nm - 2];
  const Word v = Reciprocal3By2(d1, d0);
  // The top quotient word is 0 when the window's top three words are below (0, d1, d0):
  // always so for the product of two residues, whose quotient has only nm words.
  uint32_t steps = nx - nm + 1;
  if (x[nx] == 0 && (x[nx - 1] < d1 || (x[nx - 1] == d1 && x[nx - 2] < d0))) {
    --steps;
    if (q != nullptr) q[steps] = 0;
  }
  // Each step keeps the dividend's window x[j .. j+nm] below 2^64 * d, so its top two
  // words never exceed (d1, d0), and equal only when the quotient word is 2^64 - 1.
  constexpr uint32_t kWhole = N;
  constexpr uint32_t kLower = N != 0 ? N - 2 : 0;
  for (uint32_t j = steps; j-- > 0;) {
    Word* window = x + j;
    const Word u2 = window[nm];
    const Word u1 = window[nm - 1];
    if (u2 == d1 && u1 == d0) {
      // The quotient word is 2^64 - 1 (rare): subtract its multiple over the whole window.
      Word word = kAllOnes;
      if (SubtractMultiple<kWhole>(window, d, nm, kAllOnes) > u2) {
        AddWords(window, window, d, nm);
        --word;
      }
      window[nm] = 0;
      if (q != nullptr) q[j] = word;
      continue;
    }
    // The 3-by-2 division leaves the remainder of the top three words; the multiple of the
    // lower divisor words comes off below it, and a borrow out of the top means the estimate
    // was one too large (rare): the divisor goes back once.
    Word rest1 = 0;
    Word rest0 = 0;
    Word word = Divide3By2(u2, u1, window[nm - 2], d1, d0, v, rest1, rest0);
    const Word high = SubtractMultiple<kLower>(window, d, nm - 2, word);
    const Word borrow0 = rest0 < high ? 1 : 0;
    rest0 -= high;
    const Word borrow1 = rest1 < borrow0 ? 1 : 0;
    rest1 -= borrow0;
    if (borrow1 != 0) {
      const DoubleWord top =
          Join(rest1, rest0) + Join(d1, d0) + AddWords(window, window, d, nm - 2);
      rest1 = High(top);
      rest0 = static_cast<Word>(top);
      --word;
    }
    window[nm - 2] = rest0;
    window[nm - 1] = rest1;
    window[nm] = 0;
    if (q != nullptr) q[j] = word;
  }
}

}  // namespace

namespace {

// ReduceWordsInPlace, and with a non-null q also DivideWordsInPlace's quotient.
void DivideInPlace(Word* x, uint32_t nx, const Word* m, uint32_t nm, Word* q) {
  const uint32_t given = nx;
  if (q != nullptr) {
    for (uint32_t i = 0; i < given; ++i) q[i] = 0;
  }
  nx = TrimmedWords(x, nx);
  if (nx < nm || (nx == nm && CompareWords(x, m, nm) < 0)) {
    for (uint32_t i = nx; i < nm; ++i) x[i] = 0;
    return;
  }
  if (nm <= 2) {
    const DoubleWord divisor = nm == 2 ? Join(m[1], m[0]) : m[0];
    const DoubleWord rest = q != nullptr ? DivideByDoubleWord<true>(x, nx, divisor, q)
                                         : DivideByDoubleWord<false>(x, nx, divisor, nullptr);
    x[0] = static_cast<Word>(rest);
    if (nm == 2) x[1] = High(rest);
    return;
  }
  const uint32_t shift = static_cast<uint32_t>(std::countl_zero(m[nm - 1]));
  ShiftLeftInPlace(x, nx, shift);
  ScratchWords divisor(nm + 1);
  Word* d = divisor.data();
  for (uint32_t i = 0; i < nm; ++i) d[i] = m[i];
  ShiftLeftInPlace(d, nm, shift);
  const auto fixed = [&](auto N) { DivideNormalised<decltype(N)::value>(x, nx, d, nm, q); };
  if (!RunForFixedCount<3, 4, 5, 6, 7, 8, 9>(nm, fixed)) DivideNormalised<0>(x, nx, d, nm, q);
  ShiftRightInPlace(x, nm, shift);
}

}  // namespace

void ReduceWordsInPlace(Word* x, uint32_t nx, const Word* m, uint32_t nm) {
  DivideInPlace(x, nx, m, nm, nullptr);
}

void DivideWordsInPlace(Word* x, uint32_t nx, const Word* m, uint32_t nm, Word* q) {
  DivideInPlace(x, nx, m, nm, q);
}

}  // namespace velmorax::words
