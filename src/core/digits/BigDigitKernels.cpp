// Digit-array kernels: comparison, storing, and long division by Knuth's algorithm D on
// 31-bit digits (normalised divisor, two-digit quotient estimates) where the quotient is
// wanted; remainders alone run on 64-bit words (WordDivision.h).
#include "BigDigitKernels.h"

#include <bit>

#include "BigIntChecks.h"
#include "WordDivision.h"
#include "WordPacking.h"

namespace velmorax::kernels {

using limbs::DivDigitsBy;
using limbs::kDigitBits;
using limbs::kDigitMask;
using limbs::ModDigitsBy;
using limbs::TrimmedCount;

int CompareDigits(const uint32_t* a, uint32_t na, const uint32_t* b, uint32_t nb) {
  na = TrimmedCount(a, na);
  nb = TrimmedCount(b, nb);
  if (na != nb) return na < nb ? -1 : 1;
  for (uint32_t i = na; i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

void StoreDigits(const uint32_t* d, uint32_t n, uint8_t sign, TBigInt& r) {
  const uint32_t count = n == 0 ? 1 : TrimmedCount(d, n);
  r.Limbs.resize(static_cast<size_t>(count) + 1);
  r.Limbs[0] = count;
  if (n == 0) {
    r.Limbs[1] = 0;
  } else {
    for (uint32_t i = 0; i < count; ++i) r.Limbs[i + 1] = d[i];
  }
  r.Sign = sign;
  VELMORAX_CHECK_NORMAL(r);
}

namespace {

// out[0 .. n-1] := in shifted left by s bits (0 <= s < 31) within 31-bit digits; returns
// the bits pushed out of the top digit.
uint32_t ShiftLeftDigits(const uint32_t* in, uint32_t n, uint32_t s, uint32_t* out) {
  if (s == 0) {
    for (uint32_t i = 0; i < n; ++i) out[i] = in[i];
    return 0;
  }
  uint32_t spill = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t d = in[i];
    out[i] = ((d << s) | spill) & kDigitMask;
    spill = d >> (kDigitBits - s);
  }
  return spill;
}

// floor(n / d) and rest := n mod d for a normalised d (2^30 <= d < 2^31) and n < 2^62,
// from reciprocal = floor(2^62 / d). The product n * reciprocal / 2^62 is formed exactly
// in two 63-bit halves; it undershoots the quotient by at most 2, which the loop repairs.
uint64_t DivideByTopDigit(uint64_t n, uint64_t d, uint64_t reciprocal, uint64_t& rest) {
  const uint64_t high = (n >> kDigitBits) * reciprocal;
  const uint64_t low = (n & kDigitMask) * reciprocal;
  uint64_t q = (high + (low >> kDigitBits)) >> kDigitBits;
  rest = n - q * d;
  while (rest >= d) {
    rest -= d;
    ++q;
  }
  return q;
}

}  // namespace

void DivModDigits(const uint32_t* a, uint32_t na, const uint32_t* b, uint32_t nb, uint32_t* q,
                  uint32_t* r) {
  if (nb == 1) {
    // One-digit divisor: a plain 62-by-31-bit division per digit.
    r[0] = q != nullptr ? DivDigitsBy(q, a, na, b[0])
                        : static_cast<uint32_t>(ModDigitsBy(a, na, b[0]));
    return;
  }
  // Normalise so the divisor's top digit has bit 30 set: the two-digit estimate is then
  // at most two above the true quotient digit, and the test against the next divisor
  // digit removes nearly every overestimate before the multiply-subtract.
  const uint32_t shift = static_cast<uint32_t>(std::countl_zero(b[nb - 1])) - 1;
  ScratchDigits vBuffer(nb);
  ScratchDigits uBuffer(static_cast<size_t>(na) + 1);
  uint32_t* v = vBuffer.data();
  uint32_t* u = uBuffer.data();
  ShiftLeftDigits(b, nb, shift, v);
  u[na] = ShiftLeftDigits(a, na, shift, u);

  const uint64_t vTop = v[nb - 1];
  // One reciprocal per call replaces a hardware division per quotient digit.
  const uint64_t vTopReciprocal = (uint64_t{1} << 62) / vTop;
  const uint64_t vNext = v[nb - 2];
  for (uint32_t j = na - nb + 1; j-- > 0;) {
    const uint64_t numerator = (static_cast<uint64_t>(u[j + nb]) << kDigitBits) | u[j + nb - 1];
    uint64_t rhat = 0;
    uint64_t qhat = DivideByTopDigit(numerator, vTop, vTopReciprocal, rhat);
    while (qhat > kDigitMask || qhat * vNext > ((rhat << kDigitBits) | u[j + nb - 2])) {
      --qhat;
      rhat += vTop;
      if (rhat > kDigitMask) break;
    }
    // u[j .. j+nb] -= qhat * v.
    uint64_t carry = 0;
    int64_t borrow = 0;
    for (uint32_t i = 0; i < nb; ++i) {
      const uint64_t product = qhat * v[i] + carry;
      carry = product >> kDigitBits;
      const int64_t t =
          static_cast<int64_t>(u[i + j]) - static_cast<int64_t>(product & kDigitMask) + borrow;
      u[i + j] = static_cast<uint32_t>(t) & kDigitMask;
      borrow = t >> kDigitBits;
    }
    const int64_t top = static_cast<int64_t>(u[j + nb]) - static_cast<int64_t>(carry) + borrow;
    u[j + nb] = static_cast<uint32_t>(top) & kDigitMask;
    if (top < 0) {
      // The estimate was one too large (rare): add the divisor back.
      --qhat;
      uint32_t addCarry = 0;
      for (uint32_t i = 0; i < nb; ++i) {
        const uint32_t t = u[i + j] + v[i] + addCarry;
        u[i + j] = t & kDigitMask;
        addCarry = t >> kDigitBits;
      }
      u[j + nb] = (u[j + nb] + addCarry) & kDigitMask;
    }
    if (q != nullptr) q[j] = static_cast<uint32_t>(qhat);
  }

  // Undo the normalisation on the remainder.
  if (shift == 0) {
    for (uint32_t i = 0; i < nb; ++i) r[i] = u[i];
  } else {
    // u[nb] is zero here (the remainder is below v), so reading it is harmless.
    for (uint32_t i = 0; i < nb; ++i) {
      r[i] = ((u[i] >> shift) | (u[i + 1] << (kDigitBits - shift))) & kDigitMask;
    }
  }
}

void ReduceDigits(const uint32_t* x, uint32_t nx, const uint32_t* m, uint32_t nm, uint32_t* out) {
  nx = TrimmedCount(x, nx);
  if (CompareDigits(x, nx, m, nm) < 0) {
    for (uint32_t i = 0; i < nm; ++i) out[i] = i < nx ? x[i] : 0;
    return;
  }
  const uint32_t wx = words::WordsForDigits(nx);
  const uint32_t wm = words::WordsForDigits(nm);
  ScratchWords buffer(static_cast<size_t>(wx) + 1 + wm);
  words::Word* xw = buffer.data();
  words::Word* mw = xw + wx + 1;
  words::PackDigits(x, nx, xw, wx);
  words::PackDigits(m, nm, mw, wm);
  const uint32_t nmw = words::TrimmedWords(mw, wm);
  words::ReduceWordsInPlace(xw, wx, mw, nmw);
  words::UnpackWords(xw, nmw, out, nm);
}

uint32_t PackMagnitude(const TBigInt& a, words::Word* w) {
  const uint32_t n = words::WordsForDigits(limbs::Count(a));
  words::PackDigits(limbs::DigitsOf(a), limbs::Count(a), w, n);
  return words::TrimmedWords(w, n);
}

void StoreWords(const words::Word* w, uint32_t n, uint8_t sign, TBigInt& r) {
  const uint32_t count = words::DigitsForBits(words::WordsBitLength(w, n));
  r.Limbs.resize(static_cast<size_t>(count) + 1);
  r.Limbs[0] = count;
  words::UnpackWords(w, n, r.Limbs.data() + 1, count);
  r.Sign = sign;
  VELMORAX_CHECK_NORMAL(r);
}

void StoreWordResidue(words::Word* x, uint32_t nx, bool negative, const words::Word* m, uint32_t nm,
                      TBigInt& r) {
  words::ReduceWordsInPlace(x, nx, m, nm);
  if (negative && !words::IsZeroWords(x, nm)) {
    words::SubtractWords(x, m, x, nm);
  }
  StoreWords(x, nm, 1, r);
}

void StoreDoubleWordResidue(words::DoubleWord rest, bool negative, words::DoubleWord m,
                            TBigInt& r) {
  if (negative && rest != 0) rest = m - rest;
  const words::Word w[2] = {static_cast<words::Word>(rest),
                            static_cast<words::Word>(rest >> words::kWordBits)};
  StoreWords(w, 2, 1, r);
}

void StoreEuclideanResidue(const uint32_t* x, uint32_t nx, bool negative, const uint32_t* m,
                           uint32_t nm, TBigInt& r) {
  const uint32_t wx = words::WordsForDigits(nx);
  if (nm <= words::kShortDigits) {
    // A short modulus stays in registers; only x becomes words.
    const words::DoubleWord modulus = words::PackShortDigits(m, nm);
    ScratchWords buffer(wx);
    words::PackDigits(x, nx, buffer.data(), wx);
    StoreDoubleWordResidue(words::RemainderByDoubleWord(buffer.data(), wx, modulus), negative,
                           modulus, r);
    return;
  }
  const uint32_t wm = words::WordsForDigits(nm);
  ScratchWords buffer(static_cast<size_t>(wx > wm ? wx : wm) + 1 + wm);
  words::Word* xw = buffer.data();
  words::Word* mw = xw + (wx > wm ? wx : wm) + 1;
  words::PackDigits(x, nx, xw, wx);
  words::PackDigits(m, nm, mw, wm);
  StoreWordResidue(xw, wx, negative, mw, words::TrimmedWords(mw, wm), r);
}

}  // namespace velmorax::kernels
