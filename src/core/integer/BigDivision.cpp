// Euclidean division of signed integers: the remainder never goes negative, and the
// quotient absorbs the correction for a negative dividend.
#include "BigDigitKernels.h"
#include "BigIntChecks.h"
#include "WordDivision.h"
#include "WordPacking.h"
#include "velmorax/BigInt.h"

namespace velmorax {

using kernels::ScratchWords;
using limbs::Count;
using limbs::DigitsOf;
using words::DoubleWord;
using words::Word;

namespace {

void StoreZero(uint8_t sign, TBigInt& r) {
  kernels::StoreDigits(nullptr, 0, sign, r);
}

void StoreDoubleWord(DoubleWord value, uint8_t sign, TBigInt& r) {
  const Word w[2] = {static_cast<Word>(value), static_cast<Word>(value >> words::kWordBits)};
  kernels::StoreWords(w, 2, sign, r);
}

// Division by zero has no quotient; 0 and the dividend itself keep a = q*b + r true.
void DivideByZero(const TBigInt& a, TBigInt* q, TBigInt* r) {
  if (r != nullptr) BigCopy(a, *r);
  if (q != nullptr) StoreZero(1, *q);
}

// The Euclidean quotient and remainder of a by a nonzero b, written to whichever of q and
// r is given. Both operands become words before either output is written, so the outputs
// may be the operands.
void EuclideanDivide(const TBigInt& a, const TBigInt& b, TBigInt* q, TBigInt* r) {
  const uint32_t na = Count(a);
  const uint32_t nb = Count(b);
  const bool negative = a.Sign == 0;
  const uint8_t quotientSign = a.Sign == b.Sign ? 1 : 0;
  if (na <= words::kShortDigits && nb <= words::kShortDigits) {
    // Both fit a double word: one hardware division.
    const DoubleWord x = words::PackShortDigits(DigitsOf(a), na);
    const DoubleWord y = words::PackShortDigits(DigitsOf(b), nb);
    DoubleWord quotient = x / y;
    DoubleWord rest = x % y;
    // a = -(|q|*|b| + rest) = -(|q| + 1)*|b| + (|b| - rest) moves a nonzero remainder
    // into 0 .. |b| - 1.
    if (negative && rest != 0) {
      ++quotient;
      rest = y - rest;
    }
    if (q != nullptr) StoreDoubleWord(quotient, quotientSign, *q);
    if (r != nullptr) StoreDoubleWord(rest, 1, *r);
    return;
  }
  const uint32_t wa = words::WordsForDigits(na);
  const uint32_t wb = words::WordsForDigits(nb);
  const size_t room = (wa > wb ? wa : wb) + 1;
  // One spare quotient word takes the carry of the negative-dividend correction.
  ScratchWords buffer(room + wb + wa + 1);
  Word* x = buffer.data();
  Word* m = x + room;
  Word* quotient = m + wb;
  const uint32_t nx = kernels::PackMagnitude(a, x);
  const uint32_t nm = kernels::PackMagnitude(b, m);
  words::DivideWordsInPlace(x, nx, m, nm, quotient);
  quotient[nx] = 0;
  if (negative && !words::IsZeroWords(x, nm)) {
    // quotient + 1: the carry stops at the spare word at the latest.
    for (uint32_t i = 0; ++quotient[i] == 0; ++i) {
    }
    words::SubtractWords(x, m, x, nm);
  }
  x[nm] = 0;  // lets the conversion take its fixed-count copies
  if (q != nullptr) kernels::StoreWords(quotient, nx + 1, quotientSign, *q);
  if (r != nullptr) kernels::StoreWords(x, nm + 1, 1, *r);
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
