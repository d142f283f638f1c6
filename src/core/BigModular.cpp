// Arithmetic modulo a number: sums, products and squares reduced into 0 .. |m| - 1, the
// greatest common divisor and the modular inverse.
#include <utility>

#include "BigDigitKernels.h"
#include "BigIntChecks.h"
#include "velmorax/BigInt.h"

namespace velmorax {

using kernels::CountOf;
using kernels::DigitsOf;
using kernels::kBits;
using kernels::kMask;
using kernels::ScratchDigits;

namespace {

// Writes the signed value (digits, negative) reduced modulo m; a zero modulus keeps the
// value whole, as BigMod does.
void StoreReduced(const uint32_t* digits, uint32_t count, bool negative, const TBigInt& m,
                  TBigInt& r) {
  if (kernels::IsZeroRecord(m)) {
    kernels::StoreDigits(digits, count, negative ? 0 : 1, r);
    return;
  }
  kernels::StoreEuclideanResidue(digits, count, negative, DigitsOf(m), CountOf(m), r);
}

// out := the magnitude of a + b with BigAdd's sign rule (the common sign; else that of
// the larger magnitude, and of a when the magnitudes are equal). Returns the digit count;
// out needs max(count) + 1 digits.
uint32_t SignedSum(const TBigInt& a, const TBigInt& b, uint32_t* out, bool& negative) {
  const TBigInt* larger = &a;
  const TBigInt* smaller = &b;
  const bool sameSign = a.Sign == b.Sign;
  if (kernels::CompareDigits(DigitsOf(b), CountOf(b), DigitsOf(a), CountOf(a)) > 0) {
    std::swap(larger, smaller);
  }
  const uint32_t n = CountOf(*larger);
  for (uint32_t i = 0; i < n; ++i) out[i] = DigitsOf(*larger)[i];
  out[n] = 0;
  if (sameSign) {
    kernels::AddDigitsInPlace(out, n + 1, DigitsOf(*smaller), CountOf(*smaller));
  } else {
    kernels::SubDigitsInPlace(out, n, DigitsOf(*smaller), CountOf(*smaller));
  }
  negative = larger->Sign == 0;
  return n + 1;
}

// The greatest common divisor of two magnitudes, by Euclid with remainders from the
// digit kernel; g gets Sign 1.
void StoreMagnitudeGcd(const uint32_t* x, uint32_t nx, const uint32_t* y, uint32_t ny, TBigInt& g) {
  const uint32_t capacity = (nx > ny ? nx : ny) + 1;
  ScratchDigits buffer(3 * static_cast<size_t>(capacity));
  uint32_t* big = buffer.data();
  uint32_t* small = big + capacity;
  uint32_t* rest = small + capacity;
  for (uint32_t i = 0; i < nx; ++i) big[i] = x[i];
  for (uint32_t i = 0; i < ny; ++i) small[i] = y[i];
  uint32_t nBig = kernels::TrimmedCount(big, nx);
  uint32_t nSmall = kernels::TrimmedCount(small, ny);
  if (kernels::CompareDigits(big, nBig, small, nSmall) < 0) {
    std::swap(big, small);
    std::swap(nBig, nSmall);
  }
  while (!kernels::IsZeroDigits(small, nSmall)) {
    kernels::DivModDigits(big, nBig, small, nSmall, nullptr, rest);
    const uint32_t nRest = kernels::TrimmedCount(rest, nSmall);
    uint32_t* freed = big;
    big = small;
    nBig = nSmall;
    small = rest;
    nSmall = nRest;
    rest = freed;
  }
  kernels::StoreDigits(big, nBig, 1, g);
}

// out[0 .. n] := s + q*t for a one-digit q, n = max(count(s), count(t)) (callers keep
// out sized n + 1).
uint32_t MulAddDigit(const uint32_t* s, uint32_t ns, uint32_t q, const uint32_t* t, uint32_t nt,
                     uint32_t* out) {
  const uint32_t n = ns > nt ? ns : nt;
  uint64_t carry = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t v = static_cast<uint64_t>(i < nt ? t[i] : 0) * q + (i < ns ? s[i] : 0) + carry;
    out[i] = static_cast<uint32_t>(v) & kMask;
    carry = v >> kBits;
  }
  out[n] = static_cast<uint32_t>(carry);
  return kernels::TrimmedCount(out, n + 1);
}

// out := s + q*t for any q; returns the trimmed count. out needs nq + nt + 1 digits and
// at least ns + 1.
uint32_t MulAddDigits(const uint32_t* s, uint32_t ns, const uint32_t* q, uint32_t nq,
                      const uint32_t* t, uint32_t nt, uint32_t* out) {
  if (nq == 1) return MulAddDigit(s, ns, q[0], t, nt, out);
  uint32_t n = nq + nt;
  kernels::MulDigits(q, nq, t, nt, out);
  if (ns + 1 > n) {
    for (uint32_t i = n; i < ns + 1; ++i) out[i] = 0;
    n = ns + 1;
  } else {
    out[n] = 0;
    ++n;
  }
  kernels::AddDigitsInPlace(out, n, s, ns);
  return kernels::TrimmedCount(out, n);
}

}  // namespace

void BigSquareMod(const TBigInt& a, const TBigInt& m, TBigInt& r) {
  const uint32_t n = CountOf(a);
  ScratchDigits square(2 * static_cast<size_t>(n));
  kernels::MulDigits(DigitsOf(a), n, DigitsOf(a), n, square.data());
  StoreReduced(square.data(), 2 * n, false, m, r);
}

void BigAddMod(const TBigInt& a, const TBigInt& b, const TBigInt& m, TBigInt& r) {
  const uint32_t na = CountOf(a);
  const uint32_t nb = CountOf(b);
  ScratchDigits sum(static_cast<size_t>(na > nb ? na : nb) + 1);
  bool negative = false;
  const uint32_t n = SignedSum(a, b, sum.data(), negative);
  StoreReduced(sum.data(), n, negative, m, r);
}

void BigMulMod(const TBigInt& a, const TBigInt& b, const TBigInt& m, TBigInt& r) {
  const uint32_t na = CountOf(a);
  const uint32_t nb = CountOf(b);
  ScratchDigits product(static_cast<size_t>(na) + nb);
  kernels::MulDigits(DigitsOf(a), na, DigitsOf(b), nb, product.data());
  StoreReduced(product.data(), na + nb, a.Sign != b.Sign, m, r);
}

void BigGcd(const TBigInt& a, const TBigInt& b, TBigInt& g) {
  // The first Euclidean step decides the sign: if it already ends the loop, g is a copy of
  // the operand that ended it; after that every remainder is non-negative.
  const int order = kernels::CompareDigits(DigitsOf(a), CountOf(a), DigitsOf(b), CountOf(b));
  if (order == 0) {
    BigCopy(a, g);
    return;
  }
  const TBigInt& larger = order > 0 ? a : b;
  const TBigInt& smaller = order > 0 ? b : a;
  if (kernels::IsZeroRecord(smaller)) {
    BigCopy(larger, g);
    return;
  }
  const uint32_t nSmall = CountOf(smaller);
  ScratchDigits rest(nSmall);
  kernels::DivModDigits(DigitsOf(larger), CountOf(larger), DigitsOf(smaller), nSmall, nullptr,
                        rest.data());
  if (kernels::IsZeroDigits(rest.data(), nSmall)) {
    BigCopy(smaller, g);
    return;
  }
  StoreMagnitudeGcd(DigitsOf(smaller), nSmall, rest.data(), nSmall, g);
}

void BigInverseMod(const TBigInt& a, const TBigInt& m, TBigInt& inv) {
  const uint32_t nm = CountOf(m);
  const uint32_t* md = DigitsOf(m);
  if (m.Sign == 0 || (nm == 1 && md[0] < 2)) return;

  // Extended Euclid on (m, a mod m) keeping only the cofactors of a, as magnitudes: the
  // cofactor signs alternate, r_i = (-1)^(i+1) * s_i * a (mod m), so the step count's
  // parity says whether the inverse is s or m - s. Every s stays at most m.
  const uint32_t capacity = 2 * nm + 2;
  ScratchDigits buffer(8 * static_cast<size_t>(capacity));
  uint32_t* r0 = buffer.data();
  uint32_t* r1 = r0 + capacity;
  uint32_t* rest = r1 + capacity;
  uint32_t* s0 = rest + capacity;
  uint32_t* s1 = s0 + capacity;
  uint32_t* s2 = s1 + capacity;
  uint32_t* q = s2 + capacity;

  for (uint32_t i = 0; i < nm; ++i) r0[i] = md[i];
  uint32_t n0 = nm;
  const uint32_t na = CountOf(a);
  if (kernels::CompareDigits(DigitsOf(a), na, md, nm) < 0) {
    for (uint32_t i = 0; i < na; ++i) r1[i] = DigitsOf(a)[i];
  } else {
    kernels::DivModDigits(DigitsOf(a), na, md, nm, nullptr, r1);
  }
  uint32_t n1 = kernels::TrimmedCount(r1, na < nm ? na : nm);
  if (a.Sign == 0 && !kernels::IsZeroDigits(r1, n1)) {
    for (uint32_t i = 0; i < nm; ++i) rest[i] = md[i];
    kernels::SubDigitsInPlace(rest, nm, r1, n1);
    std::swap(r1, rest);
    n1 = kernels::TrimmedCount(r1, nm);
  }

  s0[0] = 0;
  s1[0] = 1;
  uint32_t ns0 = 1;
  uint32_t ns1 = 1;
  uint32_t steps = 0;
  while (!kernels::IsZeroDigits(r1, n1)) {
    kernels::DivModDigits(r0, n0, r1, n1, q, rest);
    const uint32_t nq = kernels::TrimmedCount(q, n0 - n1 + 1);
    const uint32_t nRest = kernels::TrimmedCount(rest, n1);
    const uint32_t ns2 = MulAddDigits(s0, ns0, q, nq, s1, ns1, s2);
    uint32_t* freed = r0;
    r0 = r1;
    n0 = n1;
    r1 = rest;
    n1 = nRest;
    rest = freed;
    freed = s0;
    s0 = s1;
    ns0 = ns1;
    s1 = s2;
    ns1 = ns2;
    s2 = freed;
    ++steps;
  }
  if (n0 != 1 || r0[0] != 1) return;  // not coprime: inv stays as passed
  if (steps % 2 == 1) {
    kernels::StoreDigits(s0, ns0, 1, inv);
    return;
  }
  for (uint32_t i = 0; i < nm; ++i) rest[i] = md[i];
  kernels::SubDigitsInPlace(rest, nm, s0, ns0);
  kernels::StoreDigits(rest, nm, 1, inv);
}

}  // namespace velmorax
