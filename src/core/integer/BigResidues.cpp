// Jacobi symbols (square roots modulo a prime are in field/FieldSquareRoot.cpp).
//
// BigJacobi runs the binary Jacobi algorithm on the values packed into 64-bit words: it
// needs only subtractions and shifts (and one short remainder once the modulus fits 32
// bits), where the textbook loop squares and multiplies full-width values every step. The
// symbol is unique, so the faster route gives the same answer.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "BigIntChecks.h"
#include "BigLimbs.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

using limbs::kDigitBits;

// A non-negative value as 64-bit words, least significant first, without leading zero
// words (zero is the empty vector).
using TWords = std::vector<uint64_t>;

void TrimWords(TWords& w) {
  while (!w.empty() && w.back() == 0) w.pop_back();
}

void MagnitudeToWords(const TBigInt& a, TWords& w) {
  const uint32_t count = a.Limbs[0];
  w.assign((static_cast<std::size_t>(count) * kDigitBits + 63) / 64, 0);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t digit = a.Limbs[i + 1];
    const std::size_t bit = static_cast<std::size_t>(i) * kDigitBits;
    const std::size_t word = bit / 64;
    const unsigned offset = bit % 64;
    w[word] |= digit << offset;
    if (offset + kDigitBits > 64) w[word + 1] |= digit >> (64 - offset);
  }
  TrimWords(w);
}

int CompareWords(const TWords& a, const TWords& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i > 0; --i)
    if (a[i - 1] != b[i - 1]) return a[i - 1] < b[i - 1] ? -1 : 1;
  return 0;
}

// a := a - b for a >= b.
void SubtractWords(TWords& a, const TWords& b) {
  uint64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const uint64_t bi = i < b.size() ? b[i] : 0;
    const uint64_t difference = a[i] - bi - borrow;
    borrow = (a[i] < bi || (a[i] == bi && borrow != 0)) ? 1 : 0;
    a[i] = difference;
  }
  TrimWords(a);
}

// Removes the trailing zero bits of a nonzero a and returns how many there were.
unsigned StripTwos(TWords& a) {
  std::size_t zeroWords = 0;
  while (a[zeroWords] == 0) ++zeroWords;
  const unsigned bits = static_cast<unsigned>(std::countr_zero(a[zeroWords]));
  if (zeroWords > 0) a.erase(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(zeroWords));
  if (bits > 0) {
    for (std::size_t i = 0; i + 1 < a.size(); ++i)
      a[i] = (a[i] >> bits) | (a[i + 1] << (64 - bits));
    a.back() >>= bits;
    TrimWords(a);
  }
  return static_cast<unsigned>(zeroWords * 64) + bits;
}

uint64_t WordsModulo32(const TWords& a, uint64_t m) {
  uint64_t rest = 0;
  for (std::size_t i = a.size(); i > 0; --i) {
    rest = ((rest << 32) | (a[i - 1] >> 32)) % m;
    rest = ((rest << 32) | (a[i - 1] & 0xFFFFFFFFu)) % m;
  }
  return rest;
}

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

// (a/n) for odd n >= 1; 0 whenever gcd(a, n) > 1, which is where the loop ends with n > 1.
int32_t JacobiOfValues(TWords a, TWords n) {
  int32_t t = 1;
  while (n.size() > 2 || a.size() > 2) {
    if (n.size() == 1 && n[0] <= 0xFFFFFFFFu) {
      a.assign(1, WordsModulo32(a, n[0]));
      TrimWords(a);
      break;
    }
    if (a.empty()) return 0;  // n > 1 here
    if ((StripTwos(a) & 1u) != 0 && TwoFlips(n[0])) t = -t;
    if (CompareWords(a, n) < 0) {
      std::swap(a, n);
      if (ReciprocityFlips(a[0], n[0])) t = -t;
    }
    SubtractWords(a, n);
  }
  const auto word = [](const TWords& w, std::size_t i) { return i < w.size() ? w[i] : 0; };
  return JacobiOfDoubleWords({word(a, 0), word(a, 1)}, {word(n, 0), word(n, 1)}, t);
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
  TWords aWords;
  TWords nWords;
  MagnitudeToWords(n, nWords);
  const bool reduce = a.Limbs[0] > n.Limbs[0];
  if (reduce) {
    // One division brings a long a below n, where the binary steps would take one pass per
    // bit of a over the whole of it. The Euclidean residue already carries a's sign.
    TBigInt reduced;
    BigMod(a, n, reduced);
    MagnitudeToWords(reduced, aWords);
  } else {
    MagnitudeToWords(a, aWords);
  }
  j = JacobiOfValues(std::move(aWords), std::move(nWords));
  if (negativeFlips && !reduce) j = -j;
}

}  // namespace velmorax
