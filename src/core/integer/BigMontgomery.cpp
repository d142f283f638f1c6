// Modular powers. BigTruncate, BigMulTruncated and MontgomeryReduce are the radix-2^L
// building blocks (R the smallest power of two above m). BigPowMod itself runs its loop on
// digit arrays with the word radix 2^(31*k) and a sliding window: the power is unique, so
// the radix only changes the speed, and the loop then needs no allocation at all.
#include <bit>

#include "BigDigitKernels.h"
#include "BigIntChecks.h"
#include "BigProductDigits.h"
#include "velmorax/BigInt.h"

namespace velmorax {

using kernels::ScratchDigits;
using limbs::Count;
using limbs::DigitsOf;
using limbs::kDigitBits;
using limbs::kDigitMask;

namespace {

constexpr uint32_t kFullDigitMaskFloor = 0x3FFFFFFFu;

// out[0 .. n-1] := (a * b) mod 2^(31*n), the top digit ANDed with mask when n = k, with
// n = min(na + nb, k); returns n. Product digits above digit k are never formed.
uint32_t MulTruncatedDigits(const uint32_t* a, uint32_t na, const uint32_t* b, uint32_t nb,
                            uint32_t k, uint32_t mask, uint32_t* out) {
  const uint64_t full = static_cast<uint64_t>(na) + nb;
  const uint32_t n = full < k ? static_cast<uint32_t>(full) : k;
  for (uint32_t i = 0; i < n; ++i) out[i] = 0;
  for (uint32_t j = 0; j < nb && j < k; ++j) {
    const uint64_t bj = b[j];
    const uint32_t limit = na < k - j ? na : k - j;
    uint64_t carry = 0;
    for (uint32_t i = 0; i < limit; ++i) {
      const uint64_t t = a[i] * bj + out[i + j] + carry;
      out[i + j] = static_cast<uint32_t>(t) & kDigitMask;
      carry = t >> kDigitBits;
    }
    if (static_cast<uint64_t>(na) + j + 1 <= k) out[na + j] = static_cast<uint32_t>(carry);
  }
  if (n == k && k > 0) out[k - 1] &= mask;
  return n;
}

// The working state of one word-radix Montgomery loop: modulus digits, its count k,
// -m^-1 mod 2^31 and a product buffer of k + 2 digits.
struct WordMontgomery {
  const uint32_t* m;
  uint32_t k;
  uint32_t mInverseNegated;
  uint32_t* product;
};

uint32_t NegatedInverseOfDigit(uint32_t m0) {
  // Newton's iteration doubles the correct low bits each step: 3, 6, 12, 24, 48.
  uint32_t x = m0;
  for (int i = 0; i < 4; ++i) x *= 2u - m0 * x;
  return (0u - x) & kDigitMask;
}

// out := a * b * 2^(-31*k) mod m for a, b < m, one digit of b per pass with the reduction
// folded into the same loop (two 62-bit products plus carries still fit 64 bits).
// out may be a or b. A nonzero Digits fixes k at compile time, so the small moduli of the
// curve search get fully unrolled loops.
template <uint32_t Digits>
void MontgomeryMultiply(const WordMontgomery& w, const uint32_t* a, const uint32_t* b,
                        uint32_t* out) {
  const uint32_t k = Digits == 0 ? w.k : Digits;
  const uint32_t* m = w.m;
  uint32_t* t = w.product;
  for (uint32_t j = 0; j <= k; ++j) t[j] = 0;
  for (uint32_t i = 0; i < k; ++i) {
    const uint64_t bi = b[i];
    const uint64_t first = a[0] * bi + t[0];
    const uint64_t u = (static_cast<uint32_t>(first) * w.mInverseNegated) & kDigitMask;
    uint64_t carry = (first + u * m[0]) >> kDigitBits;
    for (uint32_t j = 1; j < k; ++j) {
      const uint64_t s = a[j] * bi + u * m[j] + t[j] + carry;
      t[j - 1] = static_cast<uint32_t>(s) & kDigitMask;
      carry = s >> kDigitBits;
    }
    const uint64_t s = t[k] + carry;
    t[k - 1] = static_cast<uint32_t>(s) & kDigitMask;
    t[k] = static_cast<uint32_t>(s >> kDigitBits);
  }
  // t < 2m here, so one subtraction brings it into 0 .. m - 1.
  if (t[k] != 0 || kernels::CompareDigits(t, k, m, k) >= 0) {
    uint32_t borrow = 0;
    for (uint32_t j = 0; j < k; ++j) {
      const uint32_t d = (kDigitMask + 1) + t[j] - m[j] - borrow;
      t[j] = d & kDigitMask;
      borrow = d >> kDigitBits ? 0 : 1;
    }
  }
  for (uint32_t j = 0; j < k; ++j) out[j] = t[j];
}

// out[0 .. k-1] := (x * 2^(31*shiftDigits)) mod m, for x of nx digits.
void ShiftedResidue(const uint32_t* x, uint32_t nx, uint32_t shiftDigits, const uint32_t* m,
                    uint32_t k, uint32_t* out) {
  const uint32_t n = shiftDigits + nx;
  ScratchDigits shifted(n);
  for (uint32_t i = 0; i < shiftDigits; ++i) shifted[i] = 0;
  for (uint32_t i = 0; i < nx; ++i) shifted[shiftDigits + i] = x[i];
  kernels::ReduceDigits(shifted.data(), n, m, k, out);
}

class ExponentBits {
 public:
  explicit ExponentBits(const TBigInt& e) : digits_(DigitsOf(e)) {
    const uint32_t n = Count(e);
    length_ = kDigitBits * (n - 1) + static_cast<uint32_t>(std::bit_width(digits_[n - 1]));
  }
  uint32_t Length() const { return length_; }
  uint32_t Bit(uint32_t i) const { return (digits_[i / kDigitBits] >> (i % kDigitBits)) & 1u; }

 private:
  const uint32_t* digits_;
  uint32_t length_;
};

uint32_t WindowBits(uint32_t exponentBits) {
  if (exponentBits <= 24) return 1;
  if (exponentBits <= 80) return 3;
  if (exponentBits <= 240) return 4;
  if (exponentBits <= 768) return 5;
  return 6;
}

// r := x^e mod m for odd m >= 3, 0 < x < m, e >= 1, by left-to-right sliding windows over
// precomputed odd powers in Montgomery form.
template <uint32_t Digits>
void OddModulusPower(const uint32_t* x, const ExponentBits& e, const uint32_t* m, uint32_t k,
                     TBigInt& r) {
  const uint32_t window = WindowBits(e.Length());
  const uint32_t tableSize = 1u << (window - 1);
  ScratchDigits buffer((static_cast<size_t>(tableSize) + 3) * k + 2);
  uint32_t* table = buffer.data();  // x^1, x^3, x^5, ... in Montgomery form
  uint32_t* square = table + static_cast<size_t>(tableSize) * k;
  uint32_t* acc = square + k;
  WordMontgomery w{m, k, NegatedInverseOfDigit(m[0]), acc + k};

  ShiftedResidue(x, k, k, m, k, table);
  if (tableSize > 1) {
    MontgomeryMultiply<Digits>(w, table, table, square);
    for (uint32_t i = 1; i < tableSize; ++i) {
      MontgomeryMultiply<Digits>(w, table + (i - 1) * k, square, table + i * k);
    }
  }

  bool started = false;
  for (int64_t i = static_cast<int64_t>(e.Length()) - 1; i >= 0;) {
    if (e.Bit(static_cast<uint32_t>(i)) == 0) {
      MontgomeryMultiply<Digits>(w, acc, acc, acc);  // started: the top bit is 1
      --i;
      continue;
    }
    int64_t low = i - window + 1 < 0 ? 0 : i - window + 1;
    while (e.Bit(static_cast<uint32_t>(low)) == 0) ++low;
    uint32_t value = 0;
    for (int64_t j = i; j >= low; --j) value = (value << 1) | e.Bit(static_cast<uint32_t>(j));
    const uint32_t* power = table + static_cast<size_t>(value >> 1) * k;
    if (!started) {
      for (uint32_t j = 0; j < k; ++j) acc[j] = power[j];
      started = true;
    } else {
      for (int64_t j = i; j >= low; --j) MontgomeryMultiply<Digits>(w, acc, acc, acc);
      MontgomeryMultiply<Digits>(w, acc, power, acc);
    }
    i = low - 1;
  }

  // Multiplying by plain 1 leaves the Montgomery form.
  for (uint32_t j = 0; j < k; ++j) square[j] = j == 0 ? 1 : 0;
  MontgomeryMultiply<Digits>(w, acc, square, acc);
  kernels::StoreDigits(acc, k, 1, r);
}

// r := x^e mod m for any m >= 2 by square-and-multiply with long division: the even
// moduli, which have no inverse modulo a power of two.
void PlainPower(const uint32_t* x, const ExponentBits& e, const uint32_t* m, uint32_t k,
                TBigInt& r) {
  ScratchDigits buffer(4 * static_cast<size_t>(k));
  uint32_t* acc = buffer.data();
  uint32_t* wide = acc + k;  // 2k digits
  for (uint32_t j = 0; j < k; ++j) acc[j] = x[j];
  for (int64_t i = static_cast<int64_t>(e.Length()) - 2; i >= 0; --i) {
    product::SquareDigits(acc, k, wide);
    kernels::ReduceDigits(wide, 2 * k, m, k, acc);
    if (e.Bit(static_cast<uint32_t>(i)) != 0) {
      product::MulDigits(acc, k, x, k, wide);
      kernels::ReduceDigits(wide, 2 * k, m, k, acc);
    }
  }
  kernels::StoreDigits(acc, k, 1, r);
}

}  // namespace

void BigTruncate(const TBigInt& a, TBigInt& r, uint32_t k, uint32_t mask) {
  const uint32_t na = Count(a);
  if (na < k) {
    BigCopy(a, r);
    return;
  }
  if (k == 0) {
    kernels::StoreDigits(nullptr, 0, 1, r);
    return;
  }
  ScratchDigits low(k);
  for (uint32_t i = 0; i < k; ++i) low[i] = DigitsOf(a)[i];
  low[k - 1] &= mask;
  kernels::StoreDigits(low.data(), k, 1, r);
}

void BigMulTruncated(const TBigInt& a, const TBigInt& b, TBigInt& r, uint32_t k, uint32_t mask) {
  const uint32_t na = Count(a);
  const uint32_t nb = Count(b);
  const uint64_t full = static_cast<uint64_t>(na) + nb;
  ScratchDigits product(full < k ? full : k);
  const uint32_t n = MulTruncatedDigits(DigitsOf(a), na, DigitsOf(b), nb, k, mask, product.data());
  kernels::StoreDigits(product.data(), n, a.Sign == b.Sign ? 1 : 0, r);
}

void MontgomeryReduce(const TBigInt& t, const TBigInt& m, const TBigInt& mPrime, TBigInt& r,
                      uint32_t k, uint32_t mask) {
  const uint32_t nt = Count(t);
  const uint32_t nm = Count(m);
  const uint32_t* td = DigitsOf(t);
  const uint32_t* md = DigitsOf(m);
  if (k == 0) {
    kernels::StoreDigits(nullptr, 0, 1, r);
    return;
  }

  // u := (t mod R) * m' mod R.
  const uint32_t nLow = nt < k ? nt : k;
  ScratchDigits low(nLow);
  for (uint32_t i = 0; i < nLow; ++i) low[i] = td[i];
  if (nLow == k) low[k - 1] &= mask;
  const uint32_t nLowTrimmed = limbs::TrimmedCount(low.data(), nLow);
  const uint64_t uFull = static_cast<uint64_t>(nLowTrimmed) + Count(mPrime);
  ScratchDigits u(uFull < k ? uFull : k);
  const uint32_t nu =
      limbs::TrimmedCount(u.data(), MulTruncatedDigits(low.data(), nLowTrimmed, DigitsOf(mPrime),
                                                       Count(mPrime), k, mask, u.data()));

  // w := t + u*m, a multiple of R.
  const uint32_t nProduct = nu + nm;
  const uint32_t nw = (nt > nProduct ? nt : nProduct) + 1;
  ScratchDigits w(nw);
  product::MulDigits(u.data(), nu, md, nm, w.data());
  for (uint32_t i = nProduct; i < nw; ++i) w[i] = 0;
  limbs::AddDigits(w.data(), w.data(), nw, td, nt);

  // r := w / R: drop k - 1 digits, then one more digit or the bits of the top digit's mask.
  uint32_t dropped = k - 1;
  if (mask > kFullDigitMaskFloor) ++dropped;
  const uint32_t nr = dropped < nw ? nw - dropped : 1;
  ScratchDigits result(static_cast<size_t>(nr) + 1);
  for (uint32_t i = 0; i < nr; ++i) result[i] = dropped + i < nw ? w[dropped + i] : 0;
  if (mask <= kFullDigitMaskFloor) {
    const uint64_t divisor = static_cast<uint64_t>(mask) + 1;
    uint64_t rest = 0;
    for (uint32_t i = nr; i-- > 0;) {
      const uint64_t v = (rest << kDigitBits) | result[i];
      result[i] = static_cast<uint32_t>(v / divisor);
      rest = v % divisor;
    }
  }
  uint32_t count = limbs::TrimmedCount(result.data(), nr);

  // t < m*R leaves r < 2m; a larger t needs the full reduction.
  if (kernels::CompareDigits(result.data(), count, md, nm) >= 0) {
    limbs::SubDigits(result.data(), result.data(), count, md, nm);
    count = limbs::TrimmedCount(result.data(), count);
    if (!limbs::IsZero(m) && kernels::CompareDigits(result.data(), count, md, nm) >= 0) {
      ScratchDigits rest(nm);
      kernels::DivModDigits(result.data(), count, md, nm, nullptr, rest.data());
      kernels::StoreDigits(rest.data(), nm, 1, r);
      return;
    }
  }
  kernels::StoreDigits(result.data(), count, 1, r);
}

void BigPowMod(const TBigInt& base, const TBigInt& e, const TBigInt& m, TBigInt& r) {
  const uint32_t k = Count(m);
  const uint32_t* md = DigitsOf(m);
  if (limbs::IsZero(m) || (k == 1 && md[0] == 1)) {
    kernels::StoreDigits(nullptr, 0, 1, r);
    return;
  }
  // x := base mod |m|, in k digits.
  ScratchDigits x(k);
  kernels::ReduceDigits(DigitsOf(base), Count(base), md, k, x.data());
  if (limbs::IsZeroDigits(x.data(), k)) {
    kernels::StoreDigits(nullptr, 0, 1, r);
    return;
  }
  if (base.Sign == 0) {
    limbs::SubDigits(x.data(), md, k, x.data(), k);
  }
  const ExponentBits bits(e);
  if (bits.Length() == 0) {
    const uint32_t one = 1;
    kernels::StoreDigits(&one, 1, 1, r);
    return;
  }
  if ((md[0] & 1u) != 0) {
    switch (k) {
      case 1:
        OddModulusPower<1>(x.data(), bits, md, k, r);
        break;
      case 2:
        OddModulusPower<2>(x.data(), bits, md, k, r);
        break;
      case 3:
        OddModulusPower<3>(x.data(), bits, md, k, r);
        break;
      case 4:
        OddModulusPower<4>(x.data(), bits, md, k, r);
        break;
      case 5:
        OddModulusPower<5>(x.data(), bits, md, k, r);
        break;
      case 6:
        OddModulusPower<6>(x.data(), bits, md, k, r);
        break;
      case 7:
        OddModulusPower<7>(x.data(), bits, md, k, r);
        break;
      case 8:
        OddModulusPower<8>(x.data(), bits, md, k, r);
        break;
      default:
        OddModulusPower<0>(x.data(), bits, md, k, r);
        break;
    }
  } else {
    PlainPower(x.data(), bits, md, k, r);
  }
}

}  // namespace velmorax
