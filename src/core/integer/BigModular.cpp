// Arithmetic modulo a number: sums, products and squares reduced into 0 .. |m| - 1, the
// greatest common divisor and the modular inverse.
#include <bit>
#include <utility>

#include "BigDigitKernels.h"
#include "BigIntChecks.h"
#include "BigProductDigits.h"
#include "WordDivision.h"
#include "WordEuclid.h"
#include "WordPacking.h"
#include "WordProducts.h"
#include "velmorax/BigInt.h"

namespace velmorax {

using kernels::PackMagnitude;
using kernels::ScratchDigits;
using kernels::ScratchWords;
using limbs::Count;
using limbs::DigitsOf;
using limbs::kDigitBits;
using limbs::kDigitMask;
using words::DoubleWord;
using words::Word;

namespace {

// Writes the signed value (digits, negative) reduced modulo m; a zero modulus keeps the
// value whole, as BigMod does.
void StoreReduced(const uint32_t* digits, uint32_t count, bool negative, const TBigInt& m,
                  TBigInt& r) {
  if (limbs::IsZero(m)) {
    kernels::StoreDigits(digits, count, negative ? 0 : 1, r);
    return;
  }
  kernels::StoreEuclideanResidue(digits, count, negative, DigitsOf(m), Count(m), r);
}

// Records of up to kShortDigits digits take a path in registers: one double word each, a
// product of four words, and a remainder with no working space.
using words::kShortDigits;

DoubleWord ShortMagnitude(const TBigInt& a) {
  return words::PackShortDigits(DigitsOf(a), Count(a));
}

// r := the Euclidean residue of the signed product (x * y, negative) modulo a nonzero m,
// for x, y and m below 2^124.
void StoreShortProductResidue(DoubleWord x, DoubleWord y, bool negative, DoubleWord m, TBigInt& r) {
  Word product[4];
  words::MulDoubleWords(x, y, product);
  uint32_t n = 4;
  while (n > 0 && product[n - 1] == 0) --n;
  kernels::StoreDoubleWordResidue(words::RemainderByDoubleWord(product, n, m), negative, m, r);
}

// The room StoreWordResidue needs for a value of n words reduced modulo one of nm words.
size_t WorkingRoom(uint32_t n, uint32_t nm) {
  return n + 1 > nm ? n + 1 : nm;
}

// out := the magnitude of a + b with BigAdd's sign rule (the common sign; else that of
// the larger magnitude, and of a when the magnitudes are equal). Returns the digit count;
// out needs max(count) + 1 digits.
uint32_t SignedSum(const TBigInt& a, const TBigInt& b, uint32_t* out, bool& negative) {
  const TBigInt* larger = &a;
  const TBigInt* smaller = &b;
  const bool sameSign = a.Sign == b.Sign;
  if (kernels::CompareDigits(DigitsOf(b), Count(b), DigitsOf(a), Count(a)) > 0) {
    std::swap(larger, smaller);
  }
  const uint32_t n = Count(*larger);
  for (uint32_t i = 0; i < n; ++i) out[i] = DigitsOf(*larger)[i];
  out[n] = 0;
  if (sameSign) {
    limbs::AddDigits(out, out, n + 1, DigitsOf(*smaller), Count(*smaller));
  } else {
    limbs::SubDigits(out, out, n, DigitsOf(*smaller), Count(*smaller));
  }
  negative = larger->Sign == 0;
  return n + 1;
}

}  // namespace

void BigSquareMod(const TBigInt& a, const TBigInt& m, TBigInt& r) {
  const uint32_t n = Count(a);
  if (limbs::IsZero(m)) {
    ScratchDigits square(2 * static_cast<size_t>(n));
    product::SquareDigits(DigitsOf(a), n, square.data());
    kernels::StoreDigits(square.data(), 2 * n, 1, r);
    return;
  }
  if (n <= kShortDigits && Count(m) <= kShortDigits) {
    const DoubleWord x = ShortMagnitude(a);
    StoreShortProductResidue(x, x, false, ShortMagnitude(m), r);
    return;
  }
  // The operands become words once; the square and its remainder run on words.
  const uint32_t wa = words::WordsForDigits(n);
  const uint32_t wm = words::WordsForDigits(Count(m));
  ScratchWords buffer(static_cast<size_t>(wa) + wm + WorkingRoom(2 * wa, wm));
  Word* x = buffer.data();
  Word* mw = x + wa;
  Word* square = mw + wm;
  const uint32_t nx = PackMagnitude(a, x);
  const uint32_t nm = PackMagnitude(m, mw);
  words::SquareWords(x, nx, square);
  kernels::StoreWordResidue(square, 2 * nx, false, mw, nm, r);
}

void BigAddMod(const TBigInt& a, const TBigInt& b, const TBigInt& m, TBigInt& r) {
  const uint32_t na = Count(a);
  const uint32_t nb = Count(b);
  ScratchDigits sum(static_cast<size_t>(na > nb ? na : nb) + 1);
  bool negative = false;
  const uint32_t n = SignedSum(a, b, sum.data(), negative);
  StoreReduced(sum.data(), n, negative, m, r);
}

void BigMulMod(const TBigInt& a, const TBigInt& b, const TBigInt& m, TBigInt& r) {
  const uint32_t na = Count(a);
  const uint32_t nb = Count(b);
  if (limbs::IsZero(m)) {
    ScratchDigits full(static_cast<size_t>(na) + nb);
    product::MulDigits(DigitsOf(a), na, DigitsOf(b), nb, full.data());
    kernels::StoreDigits(full.data(), na + nb, a.Sign != b.Sign ? 0 : 1, r);
    return;
  }
  if (na <= kShortDigits && nb <= kShortDigits && Count(m) <= kShortDigits) {
    StoreShortProductResidue(ShortMagnitude(a), ShortMagnitude(b), a.Sign != b.Sign,
                             ShortMagnitude(m), r);
    return;
  }
  // The operands become words once; the product and its remainder run on words.
  const uint32_t wa = words::WordsForDigits(na);
  const uint32_t wb = words::WordsForDigits(nb);
  const uint32_t wm = words::WordsForDigits(Count(m));
  ScratchWords buffer(static_cast<size_t>(wa) + wb + wm + WorkingRoom(wa + wb, wm));
  Word* x = buffer.data();
  Word* y = x + wa;
  Word* mw = y + wb;
  Word* full = mw + wm;
  const uint32_t nx = PackMagnitude(a, x);
  const uint32_t ny = PackMagnitude(b, y);
  const uint32_t nm = PackMagnitude(m, mw);
  words::MulWords(x, nx, y, ny, full);
  kernels::StoreWordResidue(full, nx + ny, a.Sign != b.Sign, mw, nm, r);
}

void BigGcd(const TBigInt& a, const TBigInt& b, TBigInt& g) {
  // The first Euclidean step decides the sign: if it already ends the loop, g is a copy of
  // the operand that ended it; after that every remainder is non-negative.
  const int order = kernels::CompareDigits(DigitsOf(a), Count(a), DigitsOf(b), Count(b));
  if (order == 0) {
    BigCopy(a, g);
    return;
  }
  const TBigInt& larger = order > 0 ? a : b;
  const TBigInt& smaller = order > 0 ? b : a;
  if (limbs::IsZero(smaller)) {
    BigCopy(larger, g);
    return;
  }
  const uint32_t wl = words::WordsForDigits(Count(larger));
  const uint32_t ws = words::WordsForDigits(Count(smaller));
  ScratchWords buffer(static_cast<size_t>(wl) + 1 + ws);
  Word* x = buffer.data();
  Word* y = x + wl + 1;
  const uint32_t nx = PackMagnitude(larger, x);
  const uint32_t ny = PackMagnitude(smaller, y);
  words::ReduceWordsInPlace(x, nx, y, ny);
  if (words::IsZeroWords(x, ny)) {
    BigCopy(smaller, g);
    return;
  }
  euclid::WordEuclid steps(ny, false);
  steps.Start(y, ny, x, ny);
  steps.Run();
  steps.StoreGcd(g);
}

void BigInverseMod(const TBigInt& a, const TBigInt& m, TBigInt& inv) {
  if (m.Sign == 0 || (Count(m) == 1 && DigitsOf(m)[0] < 2)) return;
  // r0 := m, r1 := a mod m (Euclidean), in words from here to the stored inverse.
  const uint32_t wa = words::WordsForDigits(Count(a));
  const uint32_t wm = words::WordsForDigits(Count(m));
  const size_t room = WorkingRoom(wa, wm);
  ScratchWords buffer(room + wm);
  Word* x = buffer.data();
  Word* mw = x + room;
  const uint32_t nx = PackMagnitude(a, x);
  const uint32_t nm = PackMagnitude(m, mw);
  words::ReduceWordsInPlace(x, nx, mw, nm);
  if (a.Sign == 0 && !words::IsZeroWords(x, nm)) words::SubtractWords(x, mw, x, nm);
  euclid::WordEuclid steps(nm, true);
  steps.Start(mw, nm, x, nm);
  steps.Run();
  steps.StoreInverse(mw, nm, inv);  // leaves inv alone unless the gcd is 1
}

}  // namespace velmorax
