// Montgomery arithmetic modulo an odd p on 32-bit words (coarsely integrated operand
// scanning), with conversions to and from the base-2^31 integer records.
#include "CurveField.h"

#include <array>
#include <utility>

#include "BigIntChecks.h"
#include "SmallValues.h"
#include "velmorax/BigInt.h"

namespace velmorax::curve {
using namespace velmorax::values;
namespace {

// words := |v| in base 2^32; returns false when it does not fit in count words.
bool ToWords(const TBigInt& v, uint32_t count, FieldElement& r) {
  // Both words above the highest one written and words past the top of |v| must read zero, so the
  // whole array is cleared first.
  r.Words.fill(0);
  uint64_t buffer = 0;
  uint32_t held = 0;
  uint32_t out = 0;
  // Limbs[0] is the digit count and Limbs[1..count] are the 31-bit digits, least significant
  // first; the sign is not read. Each digit adds 31 bits to the buffer. For example, after two
  // digits 62 bits are held, one 32-bit word is emitted and 30 bits carry over.
  for (uint32_t i = 1; i <= v.Limbs[0]; ++i) {
    buffer |= static_cast<uint64_t>(v.Limbs[i]) << held;
    held += 31;
    while (held >= 32) {
      // A full word past count may only be zero; a nonzero one means |v| needs more than count
      // words.
      if (out < count) {
        r.Words[out++] = static_cast<uint32_t>(buffer);
      } else if (static_cast<uint32_t>(buffer) != 0) {
        return false;
      }
      buffer >>= 32;
      held -= 32;
    }
  }
  // Fewer than 32 bits may remain after the last digit; a nonzero remainder becomes the top
  // partial word, which also must lie within count.
  if (held > 0 && buffer != 0) {
    if (out >= count) return false;
    r.Words[out] = static_cast<uint32_t>(buffer);
  }
  return true;
}

// Builds a normal record: Sign 1, Limbs[0] the digit count, then 31-bit digits, least significant
// first.
void FromWords(const FieldElement& r, uint32_t count, TBigInt& v) {
  v.Sign = 1;
  v.Limbs.assign(1, 0);
  uint64_t buffer = 0;
  uint32_t held = 0;
  for (uint32_t i = 0; i < count; ++i) {
    buffer |= static_cast<uint64_t>(r.Words[i]) << held;
    held += 32;
    // Every 31 buffered bits become one digit. One 32-bit word, for example, yields one digit and
    // leaves 1 bit, which is pushed after the loop.
    while (held >= 31) {
      v.Limbs.push_back(static_cast<uint32_t>(buffer & 0x7FFFFFFFu));
      buffer >>= 31;
      held -= 31;
    }
  }
  if (held > 0) v.Limbs.push_back(static_cast<uint32_t>(buffer));
  // Leading zero digits are trimmed, but one digit is always kept, so the value zero becomes the
  // single digit 0.
  size_t n = v.Limbs.size() - 1;
  while (n > 1 && v.Limbs[n] == 0) --n;
  v.Limbs.resize(n + 1);
  v.Limbs[0] = static_cast<uint32_t>(n);
}

// x >= y over count words.
bool NotBelow(const uint32_t* x, const uint32_t* y, uint32_t count) {
  // Scans from the most significant word, so the first differing word decides; equal arrays count
  // as not below.
  for (uint32_t i = count; i-- > 0;) {
    if (x[i] != y[i]) return x[i] > y[i];
  }
  return true;
}

// x -= y over count words; returns the borrow.
uint32_t SubtractWords(uint32_t* x, const uint32_t* y, uint32_t count) {
  uint64_t borrow = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t d = static_cast<uint64_t>(x[i]) - y[i] - borrow;
    x[i] = static_cast<uint32_t>(d);
    // When x[i] < y[i] + borrow the 64-bit difference wraps, which sets bit 32, so that bit is the
    // next borrow.
    borrow = (d >> 32) & 1u;
  }
  return static_cast<uint32_t>(borrow);
}

uint32_t AddWords(uint32_t* x, const uint32_t* y, uint32_t count) {
  uint64_t carry = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t s = static_cast<uint64_t>(x[i]) + y[i] + carry;
    x[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  return static_cast<uint32_t>(carry);
}

// Kernels for a fixed word count N, so that the compiler can unroll the loops of the usual
// field sizes; every output may alias an input (the result is formed in a local first).
template <uint32_t N>
void AddKernel(const uint32_t* x, const uint32_t* y, const uint32_t* m, uint32_t* r) {
  uint32_t sum[N];
  uint64_t carry = 0;
  for (uint32_t i = 0; i < N; ++i) {
    const uint64_t s = static_cast<uint64_t>(x[i]) + y[i] + carry;
    sum[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  // With x, y < m the sum is below 2m, so one subtraction is enough. A carry out means the sum
  // exceeds 2^(32N) > m, even though the low words may compare below m.
  if (carry != 0 || NotBelow(sum, m, N)) SubtractWords(sum, m, N);
  for (uint32_t i = 0; i < N; ++i) r[i] = sum[i];
}

template <uint32_t N>
void SubtractKernel(const uint32_t* x, const uint32_t* y, const uint32_t* m, uint32_t* r) {
  uint32_t difference[N];
  uint64_t borrow = 0;
  for (uint32_t i = 0; i < N; ++i) {
    const uint64_t d = static_cast<uint64_t>(x[i]) - y[i] - borrow;
    difference[i] = static_cast<uint32_t>(d);
    borrow = (d >> 32) & 1u;
  }
  // A borrow means x < y, so adding m once lands in [0, m). The carry out of that addition cancels
  // the wrapped borrow and is dropped.
  if (borrow != 0) AddWords(difference, m, N);
  for (uint32_t i = 0; i < N; ++i) r[i] = difference[i];
}

// x * y * 2^(-32N) mod m, coarsely integrated operand scanning.
template <uint32_t N>
void MultiplyKernel(const uint32_t* x, const uint32_t* y, const uint32_t* m, uint32_t negInverse,
                    uint32_t* r) {
  uint32_t t[N + 2];
  for (uint32_t i = 0; i < N + 2; ++i) t[i] = 0;
  for (uint32_t i = 0; i < N; ++i) {
    uint64_t carry = 0;
    const uint64_t yi = y[i];
    for (uint32_t j = 0; j < N; ++j) {
      // Even t[j] + x[j]*y[i] + carry, each term at most 2^32 - 1, stays within 2^64 - 1, so no
      // bits are lost.
      const uint64_t s = t[j] + x[j] * yi + carry;
      t[j] = static_cast<uint32_t>(s);
      carry = s >> 32;
    }
    uint64_t s = static_cast<uint64_t>(t[N]) + carry;
    t[N] = static_cast<uint32_t>(s);
    t[N + 1] = static_cast<uint32_t>(s >> 32);

    // negInverse is -m^-1 mod 2^32, so t[0] + q*m[0] is 0 mod 2^32. Dropping that word divides t
    // exactly by 2^32, which is the per-word shift below.
    const uint64_t q = static_cast<uint32_t>(t[0] * negInverse);
    carry = (t[0] + q * m[0]) >> 32;
    for (uint32_t j = 1; j < N; ++j) {
      s = t[j] + q * m[j] + carry;
      t[j - 1] = static_cast<uint32_t>(s);
      carry = s >> 32;
    }
    s = static_cast<uint64_t>(t[N]) + carry;
    t[N - 1] = static_cast<uint32_t>(s);
    t[N] = t[N + 1] + static_cast<uint32_t>(s >> 32);
  }
  // t < 2m here, so one subtraction brings it into [0, m).
  if (t[N] != 0 || NotBelow(t, m, N)) SubtractWords(t, m, N);
  for (uint32_t i = 0; i < N; ++i) r[i] = t[i];
}

struct TKernels {
  PrimeField::AddFunction Add;
  PrimeField::AddFunction Subtract;
  PrimeField::MultiplyFunction Multiply;
};

template <uint32_t... N>
constexpr std::array<TKernels, sizeof...(N)> KernelTable(std::integer_sequence<uint32_t, N...>) {
  // Entry for N serves N + 1 words, since the sequence starts at 0 and a field has at least one
  // word.
  return {TKernels{&AddKernel<N + 1>, &SubtractKernel<N + 1>, &MultiplyKernel<N + 1>}...};
}

// Entry i serves fields of i + 1 words.
constexpr auto kKernels = KernelTable(std::make_integer_sequence<uint32_t, kMaxFieldWords>());

}  // namespace

bool PrimeField::Initialise(const TBigInt& p, const TBigInt& a) {
  // Montgomery reduction needs p coprime to 2^32, so p must be odd; p must also be at least 3.
  if (!HoldsNumber(p) || !IsOddAtLeastThree(p)) return false;
  BigCopy(p, modulus_);
  words_ = (BitLength(p) + 31) / 32;
  // Also guards the kKernels index below; words_ is at least 1 because p >= 3.
  if (words_ > kMaxFieldWords) return false;
  add_ = kKernels[words_ - 1].Add;
  subtract_ = kKernels[words_ - 1].Subtract;
  multiply_ = kKernels[words_ - 1].Multiply;
  if (!ToWords(p, words_, p_)) return false;

  // An odd p0 satisfies p0*p0 = 1 mod 8, so p0 is its own inverse to 3 bits. Five iterations take
  // that to 96 bits, well past 32.
  uint32_t inverse = p_.Words[0];  // Newton's iteration doubles the correct low bits
  for (int i = 0; i < 5; ++i) inverse *= 2 - p_.Words[0] * inverse;
  negInverse_ = 0u - inverse;

  // R mod p and R^2 mod p for R = 2^(32*words), from the integer library once.
  TBigInt power, residue;
  SetPowerOfTwo(32 * words_, power);
  BigMod(power, modulus_, residue);
  // R mod p is the Montgomery form of 1, and R^2 mod p is the factor FromInteger multiplies by.
  ToWords(residue, words_, one_);
  SetPowerOfTwo(64 * words_, power);
  BigMod(power, modulus_, residue);
  ToWords(residue, words_, rSquared_);
  // This must follow rSquared_, because FromInteger multiplies by it.
  FromInteger(a, a_);
  return true;
}

void PrimeField::FromInteger(const TBigInt& v, FieldElement& r) const {
  FieldElement plain;
  if (v.Limbs.empty()) {
    plain.Words.fill(0);
  } else if (v.Sign == 1 && BigCompareAbs(v, modulus_) == moSmaller) {
    ToWords(v, words_, plain);
  } else {
    TBigInt residue;
    BigMod(v, modulus_, residue);
    ToWords(residue, words_, plain);
  }
  // The Montgomery product plain * R^2 * R^-1 gives plain * R, the Montgomery form.
  Multiply(plain, rSquared_, r);
}

void PrimeField::ToInteger(const FieldElement& r, TBigInt& v) const {
  FieldElement unit, plain;
  unit.Words[0] = 1;
  // A Montgomery product with a plain 1 divides by R, leaving the normal value in [0, p).
  Multiply(r, unit, plain);
  FromWords(plain, words_, v);
  VELMORAX_CHECK_NORMAL(v);
}

void PrimeField::Add(const FieldElement& x, const FieldElement& y, FieldElement& r) const {
  add_(x.Words.data(), y.Words.data(), p_.Words.data(), r.Words.data());
}

void PrimeField::Subtract(const FieldElement& x, const FieldElement& y, FieldElement& r) const {
  subtract_(x.Words.data(), y.Words.data(), p_.Words.data(), r.Words.data());
}

void PrimeField::Multiply(const FieldElement& x, const FieldElement& y, FieldElement& r) const {
  multiply_(x.Words.data(), y.Words.data(), p_.Words.data(), negInverse_, r.Words.data());
}

// Works through the integer library in variable time. An empty record from BigInverseMod is taken
// as no inverse, as when gcd(x, p) > 1 or x is zero.
bool PrimeField::Invert(const FieldElement& x, FieldElement& r) const {
  TBigInt value, inverse;
  ToInteger(x, value);
  BigInverseMod(value, modulus_, inverse);
  if (inverse.Limbs.empty()) return false;
  FromInteger(inverse, r);
  return true;
}

// Residues are held in [0, p), so zero has only the all-zero word pattern.
bool PrimeField::IsZero(const FieldElement& x) const {
  for (uint32_t i = 0; i < words_; ++i) {
    if (x.Words[i] != 0) return false;
  }
  return true;
}

}  // namespace velmorax::curve
