// Signed exact arithmetic on whole records: magnitude comparison, addition, subtraction,
// multiplication and squaring.
#include <utility>

#include "BigIntChecks.h"
#include "BigLimbs.h"
#include "BigProductDigits.h"
#include "velmorax/BigInt.h"

namespace velmorax {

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
  if (&c == &a || &c == &b) {
    // Writing the product over an operand would destroy digits still to be read.
    TBigInt product;
    BigMul(a, b, product);
    c = std::move(product);
    return;
  }
  const uint32_t na = a.Limbs[0];
  const uint32_t nb = b.Limbs[0];
  const uint8_t sign = a.Sign == b.Sign ? 1 : 0;
  c.Limbs.resize(static_cast<size_t>(na) + nb + 1);
  product::MulDigits(a.Limbs.data() + 1, na, b.Limbs.data() + 1, nb, c.Limbs.data() + 1);
  limbs::TrimFrom(c, na + nb);
  c.Sign = sign;
  VELMORAX_CHECK_NORMAL(c);
}

void BigSquare(const TBigInt& a, TBigInt& b) {
  if (&a == &b) {
    TBigInt square;
    BigSquare(a, square);
    b = std::move(square);
    return;
  }
  const uint32_t n = a.Limbs[0];
  b.Limbs.resize(2 * static_cast<size_t>(n) + 1);
  product::SquareDigits(a.Limbs.data() + 1, n, b.Limbs.data() + 1);
  limbs::TrimFrom(b, 2 * n);
  b.Sign = 1;
  VELMORAX_CHECK_NORMAL(b);
}

}  // namespace velmorax
