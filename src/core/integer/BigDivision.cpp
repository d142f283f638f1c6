// Euclidean division of signed integers: the remainder never goes negative, and the
// quotient absorbs the correction for a negative dividend.
#include "BigDigitKernels.h"
#include "BigIntChecks.h"
#include "velmorax/BigInt.h"

namespace velmorax {

using kernels::ScratchDigits;
using limbs::Count;
using limbs::DigitsOf;

namespace {

void StoreZero(uint8_t sign, TBigInt& r) {
  kernels::StoreDigits(nullptr, 0, sign, r);
}

// Division by zero has no quotient; 0 and the dividend itself keep a = q*b + r true.
void DivideByZero(const TBigInt& a, TBigInt* q, TBigInt* r) {
  if (r != nullptr) BigCopy(a, *r);
  if (q != nullptr) StoreZero(1, *q);
}

// The Euclidean quotient and remainder of a by a nonzero b, written to whichever of q and
// r is given. Everything is formed in scratch first, so the outputs may be the operands.
void EuclideanDivide(const TBigInt& a, const TBigInt& b, TBigInt* q, TBigInt* r) {
  const uint32_t na = Count(a);
  const uint32_t nb = Count(b);
  const uint32_t* ad = DigitsOf(a);
  const uint32_t* bd = DigitsOf(b);
  // One spare quotient digit takes the carry of the negative-dividend correction.
  ScratchDigits quotient(static_cast<size_t>(na) + 2);
  ScratchDigits rest(nb);
  uint32_t qCount = 1;
  if (kernels::CompareDigits(ad, na, bd, nb) < 0) {
    quotient[0] = 0;
    for (uint32_t i = 0; i < nb; ++i) rest[i] = i < na ? ad[i] : 0;
  } else {
    kernels::DivModDigits(ad, na, bd, nb, quotient.data(), rest.data());
    qCount = na - nb + 1;
  }
  // a = -(|q|*|b| + rest) = -(|q| + 1)*|b| + (|b| - rest) moves a nonzero remainder
  // into 0 .. |b| - 1.
  if (a.Sign == 0 && !limbs::IsZeroDigits(rest.data(), nb)) {
    const uint32_t one = 1;
    quotient[qCount] = 0;
    limbs::AddDigits(quotient.data(), quotient.data(), qCount + 1, &one, 1);
    ++qCount;
    limbs::SubDigits(rest.data(), bd, nb, rest.data(), nb);
  }
  const uint8_t quotientSign = a.Sign == b.Sign ? 1 : 0;
  if (q != nullptr) kernels::StoreDigits(quotient.data(), qCount, quotientSign, *q);
  if (r != nullptr) kernels::StoreDigits(rest.data(), nb, 1, *r);
}

}  // namespace

void BigDivMod(const TBigInt& a, const TBigInt& b, TBigInt& q, TBigInt& r) {
  if (limbs::IsZero(b)) {
    DivideByZero(a, &q, &r);
    return;
  }
  EuclideanDivide(a, b, &q, &r);
}

void BigDiv(const TBigInt& a, const TBigInt& b, TBigInt& q) {
  if (limbs::IsZero(b)) {
    DivideByZero(a, &q, nullptr);
    return;
  }
  EuclideanDivide(a, b, &q, nullptr);
}

void BigMod(const TBigInt& a, const TBigInt& m, TBigInt& r) {
  if (limbs::IsZero(m)) {
    DivideByZero(a, nullptr, &r);
    return;
  }
  kernels::StoreEuclideanResidue(DigitsOf(a), Count(a), a.Sign == 0, DigitsOf(m), Count(m), r);
}

}  // namespace velmorax
