// Jacobi symbols (square roots modulo a prime are in field/FieldSquareRoot.cpp).
//
// BigJacobi runs the binary Jacobi algorithm on the values packed into 64-bit words: it
// needs only subtractions, additions and shifts (and one short remainder once the modulus
// fits two words), where the textbook loop squares and multiplies full-width values every
// step. The symbol is unique, so the faster route gives the same answer.
#include <bit>
#include <cstdint>
#include <utility>

#include "BigDigitKernels.h"
#include "BigIntChecks.h"
#include "BigLimbs.h"
#include "WordDivision.h"
#include "WordPacking.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

using limbs::kDigitBits;
using words::Word;

// (2/n) is -1 exactly when n is 3 or 5 mod 8; (a/n)(n/a) is -1 exactly when both are 3 mod 4.
bool TwoFlips(uint64_t nLow) {
  return (nLow & 7u) == 3 || (nLow & 7u) == 5;
}
bool ReciprocityFlips(uint64_t aLow, uint64_t nLow) {
  return (aLow & 3u) == 3 && (nLow & 3u) == 3;
}

// t * (a/n) for odd n, both below 2^64.
int32_t JacobiOfWords(uint64_t a, uint64_t n, int32_t t) {
  while (a != 0) {
    const int twos = std::countr_zero(a);
    a >>= twos;
    if ((twos & 1) != 0 && TwoFlips(n)) t = -t;
    if (a < n) {
      std::swap(a, n);
      if (ReciprocityFlips(a, n)) t = -t;
    }
    a -= n;
  }
  return n == 1 ? t : 0;
}

// A value below 2^128: the moduli of the curve search (up to 93 bits) take this path, which
// needs no allocation.
struct TDoubleWord {
  uint64_t Low = 0;
  uint64_t High = 0;
};

bool Below(const TDoubleWord& a, const TDoubleWord& b) {
  return a.High != b.High ? a.High < b.High : a.Low < b.Low;
}

// t * (a/n) for odd n, both below 2^128.
int32_t JacobiOfDoubleWords(TDoubleWord a, TDoubleWord n, int32_t t) {
  while (a.High != 0 || n.High != 0) {
    if (a.Low == 0 && a.High == 0) return 0;  // n > 1 here
    const int twos = a.Low != 0 ? std::countr_zero(a.Low) : 64 + std::countr_zero(a.High);
    if (twos >= 64) {
      a.Low = a.High >> (twos - 64);
      a.High = 0;
    } else if (twos > 0) {
      a.Low = (a.Low >> twos) | (a.High << (64 - twos));
      a.High >>= twos;
    }
    if ((twos & 1) != 0 && TwoFlips(n.Low)) t = -t;
    if (Below(a, n)) {
      std::swap(a, n);
      if (ReciprocityFlips(a.Low, n.Low)) t = -t;
    }
    a.High -= n.High + (a.Low < n.Low ? 1u : 0u);
    a.Low -= n.Low;
  }
  return JacobiOfWords(a.Low, n.Low, t);
}

// Removes the trailing zero bits of the nonzero a[0 .. na-1] in place, lowering na past
// the emptied top words; returns how many bits there were.
uint64_t StripTwos(Word* a, uint32_t& na) {
  uint32_t zeroWords = 0;
  while (a[zeroWords] == 0) ++zeroWords;
  const uint32_t bits = static_cast<uint32_t>(std::countr_zero(a[zeroWords]));
  const uint32_t n = na - zeroWords;
  if (bits == 0) {
    for (uint32_t i = 0; i < n; ++i) a[i] = a[i + zeroWords];
  } else {
    for (uint32_t i = 0; i + 1 < n; ++i) {
      a[i] = (a[i + zeroWords] >> bits) | (a[i + zeroWords + 1] << (words::kWordBits - bits));
    }
    a[n - 1] = a[na - 1] >> bits;
  }
  na = words::TrimmedWords(a, n);
  return uint64_t{words::kWordBits} * zeroWords + bits;
}

// a := (a + n) >> bits (kAdd) or (a - n) >> bits for a >= n, over na words (n zero-padded to
// na words), 1 <= bits < 64, in one pass; returns the trimmed count. The shifted-out bits must
// be zero.
template <bool kAdd>
uint32_t CombineShifted(Word* a, const Word* n, uint32_t na, uint32_t bits) {
  Word carry = 0;  // the carry of the sum or the borrow of the difference
  Word previous = 0;
  for (uint32_t i = 0; i < na; ++i) {
    const Word ai = a[i];
    const Word ni = n[i];
    Word word;
    if constexpr (kAdd) {
      const Word partial = ai + ni;
      word = partial + carry;
      carry = (partial < ai || word < partial) ? 1 : 0;
    } else {
      const Word partial = ai - ni;
      word = partial - carry;
      carry = (ai < ni || partial < carry) ? 1 : 0;
    }
    if (i > 0) a[i - 1] = (previous >> bits) | (word << (words::kWordBits - bits));
    previous = word;
  }
  // A sum's carry (at most 1) lands below bit 64 - bits; a difference leaves no borrow.
  a[na - 1] = (previous >> bits) | (kAdd ? carry << (words::kWordBits - bits) : 0);
  return words::TrimmedWords(a, na);
}

// t * (a/n) for odd n, on word spans that the loop overwrites: each needs room for one word
// more than the longer of the two. Each step puts the larger value first (by reciprocity)
// and replaces it with a - n or a + n, whichever is divisible by 4 (the same residue modulo
// n), its twos stripped in the same pass. Once n fits two words, one remainder brings a
// there too. The symbol is 0 whenever gcd(a, n) > 1: the loop then ends at a = 0 with n > 1.
int32_t JacobiOfSpans(Word* a, uint32_t na, Word* n, uint32_t nn, int32_t t) {
  na = words::TrimmedWords(a, na);
  nn = words::TrimmedWords(n, nn);
  while (nn > 2) {
    if (words::IsZeroWords(a, na)) return 0;
    if ((a[0] & 1u) == 0 && StripTwos(a, na) % 2 == 1 && TwoFlips(n[0])) t = -t;
    if (na < nn || (na == nn && words::CompareWords(a, n, na) < 0)) {
      std::swap(a, n);
      std::swap(na, nn);
      if (ReciprocityFlips(a[0], n[0])) t = -t;
    }
    for (uint32_t i = nn; i < na; ++i) n[i] = 0;
    const bool subtract = ((a[0] ^ n[0]) & 2u) == 0;
    const Word low = subtract ? a[0] - n[0] : a[0] + n[0];
    if (low == 0) {
      // Rare: the twos run past the first word; combine now, strip at the next step.
      if (subtract) {
        words::SubtractWords(a, a, n, na);
      } else {
        a[na] = words::AddWords(a, a, n, na);
        ++na;
      }
      na = words::TrimmedWords(a, na);
      continue;
    }
    const uint32_t bits = static_cast<uint32_t>(std::countr_zero(low));  // at least 2
    na = subtract ? CombineShifted<false>(a, n, na, bits) : CombineShifted<true>(a, n, na, bits);
    if (bits % 2 == 1 && TwoFlips(n[0])) t = -t;
  }
  const words::DoubleWord modulus =
      (nn == 2 ? static_cast<words::DoubleWord>(n[1]) << words::kWordBits : 0) | n[0];
  const words::DoubleWord rest = words::RemainderByDoubleWord(a, na, modulus);
  return JacobiOfDoubleWords({static_cast<uint64_t>(rest), static_cast<uint64_t>(rest >> 64)},
                             {n[0], nn == 2 ? n[1] : 0}, t);
}

// The magnitude of a record of at most four digits (124 bits).
TDoubleWord ShortMagnitude(const TBigInt& a) {
  TDoubleWord w;
  for (uint32_t i = a.Limbs[0]; i >= 1; --i) {
    w.High = (w.High << kDigitBits) | (w.Low >> (64 - kDigitBits));
    w.Low = (w.Low << kDigitBits) | a.Limbs[i];
  }
  return w;
}

}  // namespace

void BigJacobi(const TBigInt& a, const TBigInt& n, int32_t& j) {
  if (n.Sign == 0 || (n.Limbs[1] & 1u) == 0) {
    j = 0;
    return;
  }
  constexpr uint32_t kShortDigits = 4;
  // (-1/n) = -1 exactly when n is 3 mod 4.
  const bool negativeFlips = a.Sign == 0 && (n.Limbs[1] & 3u) == 3;
  if (a.Limbs[0] <= kShortDigits && n.Limbs[0] <= kShortDigits) {
    j = JacobiOfDoubleWords(ShortMagnitude(a), ShortMagnitude(n), negativeFlips ? -1 : 1);
    return;
  }
  // |a| mod n by one division when a is the longer, so the binary steps start on values of
  // n's length; the sign of a enters through (-1/n).
  const uint32_t wa = words::WordsForDigits(a.Limbs[0]);
  const uint32_t wn = words::WordsForDigits(n.Limbs[0]);
  const uint32_t room = (wa > wn ? wa : wn) + 1;
  kernels::ScratchWords buffer(2 * static_cast<size_t>(room));
  Word* x = buffer.data();
  Word* y = x + room;
  uint32_t nx = kernels::PackMagnitude(a, x);
  const uint32_t ny = kernels::PackMagnitude(n, y);
  if (nx > ny) {
    words::ReduceWordsInPlace(x, nx, y, ny);
    nx = ny;
  }
  j = JacobiOfSpans(x, nx, y, ny, negativeFlips ? -1 : 1);
}

}  // namespace velmorax
