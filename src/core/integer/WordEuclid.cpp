// Lehmer's extended Euclid on 64-bit words: batches of steps simulated on the leading 62 bits
// (Knuth's algorithm L), exact steps by long division where no step is certain, and the last
// steps on single words with the cofactor updates collected in a small matrix.
#include "WordEuclid.h"

#include <utility>

#include "WordDivision.h"
#include "WordProducts.h"

namespace velmorax::euclid {

using words::DoubleWord;
using words::kWordBits;
using words::TrimmedWords;
using words::Word;

namespace {

Word High(DoubleWord t) {
  return static_cast<Word>(t >> kWordBits);
}

// The 62 bits of w[0 .. n-1] starting at bit position shift (missing words read as 0).
uint64_t Bits62(const Word* w, uint32_t n, uint64_t shift) {
  const uint64_t first = shift / kWordBits;
  const uint32_t offset = static_cast<uint32_t>(shift % kWordBits);
  const Word low = first < n ? w[first] : 0;
  const Word high = first + 1 < n ? w[first + 1] : 0;
  const DoubleWord both = ((static_cast<DoubleWord>(high) << kWordBits) | low) >> offset;
  return static_cast<uint64_t>(both) & ((uint64_t{1} << 62) - 1);
}

// out := cx*x + cy*y for cx, cy below 2^62; returns the trimmed count. out needs
// max(nx, ny) + 1 words.
uint32_t LinearSum(const Word* x, uint32_t nx, Word cx, const Word* y, uint32_t ny, Word cy,
                   Word* out) {
  const uint32_t n = nx > ny ? nx : ny;
  Word carry = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const DoubleWord t = static_cast<DoubleWord>(i < nx ? x[i] : 0) * cx +
                         static_cast<DoubleWord>(i < ny ? y[i] : 0) * cy + carry;
    out[i] = static_cast<Word>(t);
    carry = High(t);
  }
  out[n] = carry;
  return TrimmedWords(out, n + 1);
}

// out := s + q*t for one word q; returns the trimmed count. out needs max(ns, nt) + 1 words.
uint32_t MulAddWord(const Word* s, uint32_t ns, Word q, const Word* t, uint32_t nt, Word* out) {
  const uint32_t n = ns > nt ? ns : nt;
  Word carry = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const DoubleWord v =
        static_cast<DoubleWord>(i < nt ? t[i] : 0) * q + (i < ns ? s[i] : 0) + carry;
    out[i] = static_cast<Word>(v);
    carry = High(v);
  }
  out[n] = carry;
  return TrimmedWords(out, n + 1);
}

// out := s + q*t; returns the trimmed count. out needs max(nq + nt, ns) + 1 words.
uint32_t MulAddWords(const Word* s, uint32_t ns, const Word* q, uint32_t nq, const Word* t,
                     uint32_t nt, Word* out) {
  if (nq == 1) return MulAddWord(s, ns, q[0], t, nt, out);
  words::MulWords(q, nq, t, nt, out);
  uint32_t n = nq + nt;
  for (; n < ns + 1; ++n) out[n] = 0;
  out[n++] = 0;
  Word carry = words::AddWords(out, out, s, ns);
  for (uint32_t i = ns; carry != 0; ++i) carry = ++out[i] == 0 ? 1 : 0;
  return TrimmedWords(out, n);
}

// out0 := a*x + b*y and out1 := c*x + d*y for |a|, |b|, |c|, |d| below 2^62, in one pass
// with signed double-word carries; n0, n1 := the trimmed counts. Returns false (outputs
// undefined) when either would be negative. The outputs need max(nx, ny) + 1 words.
bool SignedRows(const Word* x, uint32_t nx, const Word* y, uint32_t ny, int64_t a, int64_t b,
                int64_t c, int64_t d, Word* out0, uint32_t& n0, Word* out1, uint32_t& n1) {
  using Signed = __int128;
  const uint32_t n = nx > ny ? nx : ny;
  Signed carry0 = 0;
  Signed carry1 = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const Signed xi = static_cast<Signed>(i < nx ? x[i] : 0);
    const Signed yi = static_cast<Signed>(i < ny ? y[i] : 0);
    const Signed t0 = a * xi + b * yi + carry0;
    const Signed t1 = c * xi + d * yi + carry1;
    out0[i] = static_cast<Word>(t0);
    out1[i] = static_cast<Word>(t1);
    carry0 = t0 >> kWordBits;  // arithmetic: the carry keeps the sign
    carry1 = t1 >> kWordBits;
  }
  if (carry0 < 0 || carry1 < 0) return false;
  out0[n] = static_cast<Word>(carry0);
  out1[n] = static_cast<Word>(carry1);
  n0 = TrimmedWords(out0, n + 1);
  n1 = TrimmedWords(out1, n + 1);
  return true;
}

uint64_t Magnitude(int64_t v) {
  return static_cast<uint64_t>(v < 0 ? -v : v);
}

}  // namespace

WordEuclid::WordEuclid(uint32_t n, bool withCofactors)
    : capacity_(n + 3), withCofactors_(withCofactors), buffer_(9 * static_cast<size_t>(capacity_)) {
  Word* next = buffer_.data();
  for (Word** slot : {&r0_, &r1_, &r2_, &r3_, &s0_, &s1_, &s2_, &s3_, &q_}) {
    *slot = next;
    next += capacity_;
  }
}

void WordEuclid::Start(const Word* x, uint32_t nx, const Word* y, uint32_t ny) {
  for (uint32_t i = 0; i < nx; ++i) r0_[i] = x[i];
  for (uint32_t i = 0; i < ny; ++i) r1_[i] = y[i];
  n0_ = TrimmedWords(r0_, nx);
  n1_ = TrimmedWords(r1_, ny);
  s0_[0] = 0;
  s1_[0] = 1;
  ns0_ = ns1_ = 1;
  steps_ = 0;
}

void WordEuclid::Run() {
  while (!words::IsZeroWords(r1_, n1_)) {
    if (n0_ == 1) {
      WordTail();
      return;
    }
    if (!LehmerBatch()) FullStep();
  }
}

void WordEuclid::StoreGcd(TBigInt& g) const {
  kernels::StoreWords(r0_, n0_, 1, g);
}

bool WordEuclid::StoreInverse(const Word* m, uint32_t nm, TBigInt& inv) {
  if (n0_ != 1 || r0_[0] != 1) return false;
  if (steps_ % 2 == 1) {
    kernels::StoreWords(s0_, ns0_, 1, inv);
    return true;
  }
  for (uint32_t i = ns0_; i < nm; ++i) s0_[i] = 0;
  words::SubtractWords(r2_, m, s0_, nm);
  kernels::StoreWords(r2_, nm, 1, inv);
  return true;
}

// One exact step: r0 mod r1 in place, with the quotient for the cofactors.
void WordEuclid::FullStep() {
  words::DivideWordsInPlace(r0_, n0_, r1_, n1_, q_);
  const uint32_t nRest = TrimmedWords(r0_, n1_);
  if (withCofactors_) {
    const uint32_t nq = TrimmedWords(q_, n0_ - n1_ + 1);
    ShiftCofactors(MulAddWords(s0_, ns0_, q_, nq, s1_, ns1_, s2_));
  }
  std::swap(r0_, r1_);
  n0_ = n1_;
  n1_ = nRest;
  ++steps_;
}

// Knuth's algorithm L: simulate steps on the leading bits while both quotient bounds agree,
// then apply the accumulated matrix. Returns false when no step was certain.
bool WordEuclid::LehmerBatch() {
  const uint64_t shift = words::WordsBitLength(r0_, n0_) - 62;
  int64_t uHat = static_cast<int64_t>(Bits62(r0_, n0_, shift));
  int64_t vHat = static_cast<int64_t>(Bits62(r1_, n1_, shift));
  int64_t a = 1, b = 0, c = 0, d = 1;
  uint64_t count = 0;
  constexpr int64_t kLimit = int64_t{1} << 31;
  for (;;) {
    const int64_t low = vHat + c;
    const int64_t high = vHat + d;
    if (low <= 0 || high <= 0 || uHat + a < 0 || uHat + b < 0) break;
    // The quotient of the first bound; small ones (the common case) by subtraction.
    const int64_t numerator = uHat + a;
    int64_t q = 0;
    if ((numerator >> 2) < low) {
      for (int64_t rest = numerator; rest >= low; rest -= low) ++q;
    } else {
      q = numerator / low;
    }
    if (q >= kLimit) break;
    // The second bound must give the same quotient: 0 <= (uHat + b) - q * high < high,
    // checked by a multiplication in place of a second division.
    const __int128 rest = static_cast<__int128>(uHat + b) - static_cast<__int128>(q) * high;
    if (rest < 0 || rest >= high) break;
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
  uint32_t n2 = 0;
  uint32_t n3 = 0;
  // The bounds rule out a negative remainder; should one come, the exact step is safe.
  if (!SignedRows(r0_, n0_, r1_, n1_, a, b, c, d, r2_, n2, r3_, n3)) return false;
  if (withCofactors_) {
    const uint32_t ns2 = LinearSum(s0_, ns0_, Magnitude(a), s1_, ns1_, Magnitude(b), s2_);
    const uint32_t ns3 = LinearSum(s0_, ns0_, Magnitude(c), s1_, ns1_, Magnitude(d), s3_);
    ReplaceCofactors(ns2, ns3);
  }
  std::swap(r0_, r2_);
  std::swap(r1_, r3_);
  n0_ = n2;
  n1_ = n3;
  steps_ += count;
  return true;
}

// The remaining steps on single words. The cofactor updates collect in a matrix of entries
// below 2^31 and reach the multi-word cofactors only when it would overflow.
void WordEuclid::WordTail() {
  Word u = r0_[0];
  Word v = r1_[0];
  uint64_t a = 1, b = 0, c = 0, d = 1;
  constexpr uint64_t kLimit = uint64_t{1} << 31;
  while (v != 0) {
    Word q;
    Word rest;
    if ((u >> 2) < v) {  // small quotients are the common case; spare the division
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
    if (withCofactors_) {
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
        ShiftCofactors(MulAddWord(s0_, ns0_, q, s1_, ns1_, s2_));
      }
    }
    u = v;
    v = rest;
    ++steps_;
  }
  if (withCofactors_) ApplyCofactorMatrix(a, b, c, d);
  r0_[0] = u;
  n0_ = 1;
  r1_[0] = 0;
  n1_ = 1;
}

// (s0, s1) := (a*s0 + b*s1, c*s0 + d*s1).
void WordEuclid::ApplyCofactorMatrix(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  if (a == 1 && b == 0 && c == 0 && d == 1) return;
  const uint32_t ns2 = LinearSum(s0_, ns0_, a, s1_, ns1_, b, s2_);
  const uint32_t ns3 = LinearSum(s0_, ns0_, c, s1_, ns1_, d, s3_);
  ReplaceCofactors(ns2, ns3);
}

// (s0, s1) := (s1, s2).
void WordEuclid::ShiftCofactors(uint32_t ns2) {
  std::swap(s0_, s1_);
  std::swap(s1_, s2_);
  ns0_ = ns1_;
  ns1_ = ns2;
}

// (s0, s1) := (s2, s3).
void WordEuclid::ReplaceCofactors(uint32_t ns2, uint32_t ns3) {
  std::swap(s0_, s2_);
  std::swap(s1_, s3_);
  ns0_ = ns2;
  ns1_ = ns3;
}

}  // namespace velmorax::euclid
