// Arithmetic modulo a number: sums, products and squares reduced into 0 .. |m| - 1, the
// greatest common divisor and the modular inverse.
#include <bit>
#include <utility>

#include "BigDigitKernels.h"
#include "BigIntChecks.h"
#include "BigProductDigits.h"
#include "WordDivision.h"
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
  uint32_t nBig = limbs::TrimmedCount(big, nx);
  uint32_t nSmall = limbs::TrimmedCount(small, ny);
  if (kernels::CompareDigits(big, nBig, small, nSmall) < 0) {
    std::swap(big, small);
    std::swap(nBig, nSmall);
  }
  while (!limbs::IsZeroDigits(small, nSmall)) {
    kernels::DivModDigits(big, nBig, small, nSmall, nullptr, rest);
    const uint32_t nRest = limbs::TrimmedCount(rest, nSmall);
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
    out[i] = static_cast<uint32_t>(v) & kDigitMask;
    carry = v >> kDigitBits;
  }
  out[n] = static_cast<uint32_t>(carry);
  return limbs::TrimmedCount(out, n + 1);
}

// out := s + q*t for any q; returns the trimmed count. out needs nq + nt + 1 digits and
// at least ns + 1.
uint32_t MulAddDigits(const uint32_t* s, uint32_t ns, const uint32_t* q, uint32_t nq,
                      const uint32_t* t, uint32_t nt, uint32_t* out) {
  if (nq == 1) return MulAddDigit(s, ns, q[0], t, nt, out);
  uint32_t n = nq + nt;
  product::MulDigits(q, nq, t, nt, out);
  if (ns + 1 > n) {
    for (uint32_t i = n; i < ns + 1; ++i) out[i] = 0;
    n = ns + 1;
  } else {
    out[n] = 0;
    ++n;
  }
  limbs::AddDigits(out, out, n, s, ns);
  return limbs::TrimmedCount(out, n);
}

// out := cx*x + cy*y for cx, cy below 2^31; returns the trimmed count. out needs
// max(nx, ny) + 2 digits.
uint32_t LinearSum(const uint32_t* x, uint32_t nx, uint64_t cx, const uint32_t* y, uint32_t ny,
                   uint64_t cy, uint32_t* out) {
  const uint32_t n = nx > ny ? nx : ny;
  uint64_t carry = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t t = (i < nx ? x[i] * cx : 0) + (i < ny ? y[i] * cy : 0) + carry;
    out[i] = static_cast<uint32_t>(t) & kDigitMask;
    carry = t >> kDigitBits;
  }
  out[n] = static_cast<uint32_t>(carry) & kDigitMask;
  out[n + 1] = static_cast<uint32_t>(carry >> kDigitBits);
  return limbs::TrimmedCount(out, n + 2);
}

// out := cx*x - cy*y for cx, cy below 2^31 when that is not negative; returns the trimmed
// count, or 0 (out undefined) when it would be negative. out needs max(nx, ny) + 2 digits.
uint32_t LinearDifference(const uint32_t* x, uint32_t nx, uint64_t cx, const uint32_t* y,
                          uint32_t ny, uint64_t cy, uint32_t* out) {
  const uint32_t n = (nx > ny ? nx : ny) + 2;
  int64_t carry = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const int64_t t = static_cast<int64_t>(i < nx ? x[i] * cx : 0) -
                      static_cast<int64_t>(i < ny ? y[i] * cy : 0) + carry;
    out[i] = static_cast<uint32_t>(t) & kDigitMask;
    carry = t >> kDigitBits;
  }
  return carry == 0 ? limbs::TrimmedCount(out, n) : 0;
}

// The 62 bits of d starting at bit position shift (missing digits read as 0).
uint64_t Bits62(const uint32_t* d, uint32_t n, uint32_t shift) {
  const uint32_t first = shift / kDigitBits;
  const uint32_t offset = shift % kDigitBits;
  uint64_t value = 0;
  for (uint32_t i = 0; i < 3; ++i) {
    const uint64_t digit = first + i < n ? d[first + i] : 0;
    const int position = static_cast<int>(kDigitBits * i) - static_cast<int>(offset);
    value |= position >= 0 ? digit << position : digit >> -position;
  }
  return value & ((uint64_t{1} << 62) - 1);
}

// The extended Euclidean algorithm on (m, a mod m), keeping only the cofactors of a, as
// magnitudes: they alternate in sign, r_i = (-1)^(i+1) * s_i * a (mod m), so the parity of
// the step count says whether the inverse is s or m - s, and every cofactor stays at most
// m. Lehmer's method runs most steps on the leading 62 bits and applies them in one
// batch; the last steps, once the remainders fit in 62 bits, run on machine words.
class InverseEuclid {
 public:
  InverseEuclid(const uint32_t* m, uint32_t nm)
      : m_(m), nm_(nm), capacity_(2 * nm + 4), buffer_(9 * static_cast<size_t>(capacity_)) {
    uint32_t* next = buffer_.data();
    for (uint32_t** slot : {&r0_, &r1_, &r2_, &r3_, &s0_, &s1_, &s2_, &s3_, &q_}) {
      *slot = next;
      next += capacity_;
    }
  }

  // r0 := m, r1 := a mod m (Euclidean), s0 := 0, s1 := 1.
  void Start(const uint32_t* a, uint32_t na, bool negative) {
    for (uint32_t i = 0; i < nm_; ++i) r0_[i] = m_[i];
    n0_ = nm_;
    kernels::ReduceDigits(a, na, m_, nm_, r1_);
    n1_ = limbs::TrimmedCount(r1_, nm_);
    if (negative && !limbs::IsZeroDigits(r1_, n1_)) {
      limbs::SubDigits(r2_, m_, nm_, r1_, n1_);
      std::swap(r1_, r2_);
      n1_ = limbs::TrimmedCount(r1_, nm_);
    }
    s0_[0] = 0;
    s1_[0] = 1;
    ns0_ = ns1_ = 1;
    steps_ = 0;
  }

  void Run() {
    while (!limbs::IsZeroDigits(r1_, n1_)) {
      if (n0_ <= 2) {
        WordTail();
        return;
      }
      if (!LehmerBatch()) FullStep();
    }
  }

  void StoreInverse(TBigInt& inv) {
    if (n0_ != 1 || r0_[0] != 1) return;  // not coprime: inv stays as passed
    if (steps_ % 2 == 1) {
      kernels::StoreDigits(s0_, ns0_, 1, inv);
      return;
    }
    limbs::SubDigits(r2_, m_, nm_, s0_, ns0_);
    kernels::StoreDigits(r2_, nm_, 1, inv);
  }

 private:
  // One exact step with a long division.
  void FullStep() {
    kernels::DivModDigits(r0_, n0_, r1_, n1_, q_, r2_);
    const uint32_t nq = limbs::TrimmedCount(q_, n0_ - n1_ + 1);
    const uint32_t nRest = limbs::TrimmedCount(r2_, n1_);
    const uint32_t ns2 = MulAddDigits(s0_, ns0_, q_, nq, s1_, ns1_, s2_);
    Advance(nRest, ns2);
    ++steps_;
  }

  // (r0, r1) := (r1, r2) and (s0, s1) := (s1, s2).
  void Advance(uint32_t n2, uint32_t ns2) {
    std::swap(r0_, r1_);
    std::swap(r1_, r2_);
    n0_ = n1_;
    n1_ = n2;
    ShiftCofactors(ns2);
  }

  // (s0, s1) := (s1, s2).
  void ShiftCofactors(uint32_t ns2) {
    std::swap(s0_, s1_);
    std::swap(s1_, s2_);
    ns0_ = ns1_;
    ns1_ = ns2;
  }

  // Knuth's algorithm L: simulate steps on the leading bits while both quotient bounds
  // agree, then apply the accumulated matrix. Returns false when no step was certain.
  bool LehmerBatch() {
    const uint32_t bits0 =
        kDigitBits * (n0_ - 1) + static_cast<uint32_t>(std::bit_width(r0_[n0_ - 1]));
    const uint32_t shift = bits0 - 62;
    int64_t uHat = static_cast<int64_t>(Bits62(r0_, n0_, shift));
    int64_t vHat = static_cast<int64_t>(Bits62(r1_, n1_, shift));
    int64_t a = 1, b = 0, c = 0, d = 1;
    uint64_t count = 0;
    constexpr int64_t kLimit = int64_t{1} << 31;
    for (;;) {
      if (vHat + c <= 0 || vHat + d <= 0 || uHat + a < 0 || uHat + b < 0) break;
      const int64_t q = (uHat + a) / (vHat + c);
      if (q != (uHat + b) / (vHat + d) || q >= kLimit) break;
      const int64_t nextC = a - q * c;
      const int64_t nextD = b - q * d;
      if (nextC >= kLimit || nextC <= -kLimit || nextD >= kLimit || nextD <= -kLimit) break;
      a = c;
      b = d;
      c = nextC;
      d = nextD;
      const int64_t nextV = static_cast<int64_t>(
          static_cast<uint64_t>(uHat) - static_cast<uint64_t>(q) * static_cast<uint64_t>(vHat));
      uHat = vHat;
      vHat = nextV;
      ++count;
    }
    if (count == 0) return false;
    // The entries of each row have opposite signs (or a zero), so each new remainder is a
    // difference of magnitudes and each new cofactor magnitude a sum.
    const uint32_t n2 = Combine(a, b, r2_);
    const uint32_t n3 = Combine(c, d, r3_);
    if (n2 == 0 || n3 == 0) return false;  // the bounds rule this out; the exact step is safe
    const uint32_t ns2 = LinearSum(s0_, ns0_, Magnitude(a), s1_, ns1_, Magnitude(b), s2_);
    const uint32_t ns3 = LinearSum(s0_, ns0_, Magnitude(c), s1_, ns1_, Magnitude(d), s3_);
    ReplaceCofactors(ns2, ns3);
    std::swap(r0_, r2_);
    std::swap(r1_, r3_);
    n0_ = n2;
    n1_ = n3;
    steps_ += count;
    return true;
  }

  static uint64_t Magnitude(int64_t v) { return static_cast<uint64_t>(v < 0 ? -v : v); }

  // out := x*r0 + y*r1 for x, y of opposite signs; 0 when negative.
  uint32_t Combine(int64_t x, int64_t y, uint32_t* out) const {
    if (y <= 0) return LinearDifference(r0_, n0_, Magnitude(x), r1_, n1_, Magnitude(y), out);
    return LinearDifference(r1_, n1_, Magnitude(y), r0_, n0_, Magnitude(x), out);
  }

  // The remaining steps on 62-bit words. The cofactor updates collect in a matrix of
  // one-digit entries and reach the multi-digit cofactors only when it would overflow.
  void WordTail() {
    uint64_t u = r0_[0] | (n0_ > 1 ? static_cast<uint64_t>(r0_[1]) << kDigitBits : 0);
    uint64_t v = r1_[0] | (n1_ > 1 ? static_cast<uint64_t>(r1_[1]) << kDigitBits : 0);
    uint64_t a = 1, b = 0, c = 0, d = 1;
    constexpr uint64_t kLimit = uint64_t{1} << 31;
    while (v != 0) {
      uint64_t q;
      uint64_t rest;
      if (u < (v << 2)) {  // small quotients are the common case; spare the division
        q = 0;
        rest = u;
        while (rest >= v) {
          rest -= v;
          ++q;
        }
      } else {
        q = u / v;
        rest = u - q * v;
      }
      if (q < kLimit && a + q * c < kLimit && b + q * d < kLimit) {
        const uint64_t nextC = a + q * c;
        const uint64_t nextD = b + q * d;
        a = c;
        b = d;
        c = nextC;
        d = nextD;
      } else {
        ApplyCofactorMatrix(a, b, c, d);
        a = d = 1;
        b = c = 0;
        const uint32_t qDigits[2] = {static_cast<uint32_t>(q) & kDigitMask,
                                     static_cast<uint32_t>(q >> kDigitBits)};
        ShiftCofactors(MulAddDigits(s0_, ns0_, qDigits, qDigits[1] != 0 ? 2 : 1, s1_, ns1_, s2_));
      }
      u = v;
      v = rest;
      ++steps_;
    }
    ApplyCofactorMatrix(a, b, c, d);
    r0_[0] = static_cast<uint32_t>(u) & kDigitMask;
    r0_[1] = static_cast<uint32_t>(u >> kDigitBits);
    n0_ = limbs::TrimmedCount(r0_, 2);
    r1_[0] = 0;
    n1_ = 1;
  }

  // (s0, s1) := (a*s0 + b*s1, c*s0 + d*s1).
  void ApplyCofactorMatrix(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
    if (a == 1 && b == 0 && c == 0 && d == 1) return;
    const uint32_t ns2 = LinearSum(s0_, ns0_, a, s1_, ns1_, b, s2_);
    const uint32_t ns3 = LinearSum(s0_, ns0_, c, s1_, ns1_, d, s3_);
    ReplaceCofactors(ns2, ns3);
  }

  // (s0, s1) := (s2, s3).
  void ReplaceCofactors(uint32_t ns2, uint32_t ns3) {
    std::swap(s0_, s2_);
    std::swap(s1_, s3_);
    ns0_ = ns2;
    ns1_ = ns3;
  }

  const uint32_t* m_;
  uint32_t nm_;
  uint32_t capacity_;
  ScratchDigits buffer_;
  uint32_t *r0_, *r1_, *r2_, *r3_, *s0_, *s1_, *s2_, *s3_, *q_;
  uint32_t n0_ = 0, n1_ = 0, ns0_ = 0, ns1_ = 0;
  uint64_t steps_ = 0;
};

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
  const uint32_t nSmall = Count(smaller);
  ScratchDigits rest(nSmall);
  kernels::DivModDigits(DigitsOf(larger), Count(larger), DigitsOf(smaller), nSmall, nullptr,
                        rest.data());
  if (limbs::IsZeroDigits(rest.data(), nSmall)) {
    BigCopy(smaller, g);
    return;
  }
  StoreMagnitudeGcd(DigitsOf(smaller), nSmall, rest.data(), nSmall, g);
}

void BigInverseMod(const TBigInt& a, const TBigInt& m, TBigInt& inv) {
  const uint32_t nm = Count(m);
  const uint32_t* md = DigitsOf(m);
  if (m.Sign == 0 || (nm == 1 && md[0] < 2)) return;
  InverseEuclid euclid(md, nm);
  euclid.Start(DigitsOf(a), Count(a), a.Sign == 0);
  euclid.Run();
  euclid.StoreInverse(inv);  // leaves inv alone unless the gcd is 1
}

}  // namespace velmorax
