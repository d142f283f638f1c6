// Signed exact arithmetic on whole records: magnitude comparison, addition, subtraction,
// multiplication and squaring (on 64-bit words, converted once per product).
#include <utility>

#include "BigDigitKernels.h"
#include "BigIntChecks.h"
#include "BigLimbs.h"
#include "WordPacking.h"
#include "WordProducts.h"
#include "velmorax/BigInt.h"

namespace velmorax {

using kernels::ScratchWords;
using words::DoubleWord;
using words::Word;

namespace {

TMagnitudeOrder CompareDigits(const uint32_t* a, const uint32_t* b, uint32_t n) {
  uint32_t i = n;
  while (i > 1 && a[i] == b[i]) --i;
  if (a[i] == b[i]) return moEqual;
  return a[i] > b[i] ? moGreater : moSmaller;
}

// c := (aSign, |a|) + (bSign, |b|). The operand Signs are passed separately so that
// subtraction can add -b without touching b. Counts and Signs are read, and c resized,
// before any pointer into the operands is taken: c may be a or b, and resizing it may move
// their digits.
void AddSigned(const TBigInt& a, uint8_t aSign, const TBigInt& b, uint8_t bSign, TBigInt& c) {
  const TBigInt* big = &a;
  const TBigInt* small = &b;
  uint8_t sign = aSign;
  if (aSign == bSign) {
    if (a.Limbs[0] < b.Limbs[0]) std::swap(big, small);
  } else if (BigCompareAbs(a, b) == moSmaller) {
    // For equal magnitudes the first operand keeps its Sign: 5 + (-5) = +0, (-5) + 5 = -0.
    std::swap(big, small);
    sign = bSign;
  }
  const uint32_t nBig = big->Limbs[0];
  const uint32_t nSmall = small->Limbs[0];

  if (aSign == bSign) {
    c.Limbs.resize(static_cast<size_t>(nBig) + 2);
    uint32_t* z = c.Limbs.data() + 1;
    z[nBig] = limbs::AddDigits(z, big->Limbs.data() + 1, nBig, small->Limbs.data() + 1, nSmall);
    limbs::TrimFrom(c, nBig + 1);
  } else {
    c.Limbs.resize(static_cast<size_t>(nBig) + 1);
    limbs::SubDigits(c.Limbs.data() + 1, big->Limbs.data() + 1, nBig, small->Limbs.data() + 1,
                     nSmall);
    limbs::TrimFrom(c, nBig);
  }
  c.Sign = sign;
  VELMORAX_CHECK_NORMAL(c);
}

// c := the product z[0 .. n-1] with the given Sign; z needs room for n + 1 words. The zero
// word on top lets the conversion take its fixed-count copies: a product of n words often
// needs a digit count whose words reach one past n.
void StoreProduct(Word* z, uint32_t n, uint8_t sign, TBigInt& c) {
  z[n] = 0;
  kernels::StoreWords(z, n + 1, sign, c);
}

}  // namespace

TMagnitudeOrder BigCompareAbs(const TBigInt& a, const TBigInt& b) {
  const uint32_t na = a.Limbs[0];
  const uint32_t nb = b.Limbs[0];
  if (nb < na) return moGreater;
  if (nb > na) return moSmaller;
  return CompareDigits(a.Limbs.data(), b.Limbs.data(), na);
}

void BigAdd(const TBigInt& a, const TBigInt& b, TBigInt& c) {
  AddSigned(a, a.Sign, b, b.Sign, c);
}

void BigNegate(TBigInt& a) {
  a.Sign = a.Sign == 0 ? 1 : 0;
}

void BigSub(const TBigInt& a, const TBigInt& b, TBigInt& c) {
  AddSigned(a, a.Sign, b, b.Sign == 0 ? 1 : 0, c);
}

void BigMul(const TBigInt& a, const TBigInt& b, TBigInt& c) {
  const uint32_t na = limbs::Count(a);
  const uint32_t nb = limbs::Count(b);
  const uint8_t sign = a.Sign == b.Sign ? 1 : 0;
  // Both operands are read into words before c is written, so c may be a or b.
  if (na <= words::kShortDigits && nb <= words::kShortDigits) {
    Word product[4];
    words::MulDoubleWords(words::PackShortDigits(limbs::DigitsOf(a), na),
                          words::PackShortDigits(limbs::DigitsOf(b), nb), product);
    kernels::StoreWords(product, 4, sign, c);
    return;
  }
  const uint32_t wa = words::WordsForDigits(na);
  const uint32_t wb = words::WordsForDigits(nb);
  ScratchWords buffer(2 * (static_cast<size_t>(wa) + wb) + 1);
  Word* x = buffer.data();
  Word* y = x + wa;
  Word* z = y + wb;
  const uint32_t nx = kernels::PackMagnitude(a, x);
  if (&a == &b) {
    words::SquareWords(x, nx, z);
    StoreProduct(z, 2 * nx, sign, c);
    return;
  }
  const uint32_t ny = kernels::PackMagnitude(b, y);
  words::MulWords(x, nx, y, ny, z);
  StoreProduct(z, nx + ny, sign, c);
}

void BigSquare(const TBigInt& a, TBigInt& b) {
  const uint32_t n = limbs::Count(a);
  if (n <= words::kShortDigits) {
    const DoubleWord x = words::PackShortDigits(limbs::DigitsOf(a), n);
    Word square[4];
    words::MulDoubleWords(x, x, square);
    kernels::StoreWords(square, 4, 1, b);
    return;
  }
  // a is read into words before b is written, so b may be a.
  const uint32_t wa = words::WordsForDigits(n);
  ScratchWords buffer(3 * static_cast<size_t>(wa) + 1);
  Word* x = buffer.data();
  Word* z = x + wa;
  const uint32_t nx = kernels::PackMagnitude(a, x);
  words::SquareWords(x, nx, z);
  StoreProduct(z, 2 * nx, 1, b);
}

}  // namespace velmorax
