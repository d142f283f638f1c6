// The radix-2^L Montgomery building blocks on integer records (R the smallest power of two
// above m). BigPowMod itself runs on the field engine's 64-bit words (field/FieldPower.cpp).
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

}  // namespace velmorax
