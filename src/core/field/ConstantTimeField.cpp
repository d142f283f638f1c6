// Montgomery arithmetic on 64-bit words without a branch or a table index that depends on a
// value: carries and borrows become masks, and every reduction computes both candidates and
// keeps one by mask. Kernels are instantiated for each word count so the loops unroll.
#include "ConstantTimeField.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

#include "SmallValues.h"
#include "WordConversion.h"
#include "velmorax/BigInt.h"

namespace velmorax::field {
using namespace velmorax::values;
namespace {

// r := keep ? x : y, word by word.
template <uint32_t N>
inline void SelectWords(SecretWord keep, const SecretWord* x, const SecretWord* y, SecretWord* r) {
  for (uint32_t i = 0; i < N; ++i) r[i] = (x[i] & keep) | (y[i] & ~keep);
}

// r := t mod m for t < 2m of N + 1 words (t[N] is 0 or 1): t stays only when it is below m.
template <uint32_t N>
inline void KeepBelowModulus(const SecretWord* t, const SecretWord* m, SecretWord* r) {
  SecretWord reduced[N];
  const SecretWord borrow = words::SubtractWords(reduced, t, m, N);
  SelectWords<N>(0 - ((t[N] ^ 1) & borrow), t, reduced, r);
}

template <uint32_t N>
void AddKernel(SecretWord* r, const SecretWord* x, const SecretWord* y, const SecretWord* m) {
  SecretWord sum[N], reduced[N];
  SecretWord carry = 0;
  for (uint32_t i = 0; i < N; ++i) {
    const DoubleWord s = static_cast<DoubleWord>(x[i]) + y[i] + carry;
    sum[i] = static_cast<SecretWord>(s);
    carry = static_cast<SecretWord>(s >> 64);
  }
  const SecretWord borrow = words::SubtractWords(reduced, sum, m, N);
  // The sum stays only when it is below m: no carry out and a borrow from sum - m.
  SelectWords<N>(0 - ((carry ^ 1) & borrow), sum, reduced, r);
}

template <uint32_t N>
void SubtractKernel(SecretWord* r, const SecretWord* x, const SecretWord* y, const SecretWord* m) {
  SecretWord difference[N];
  SecretWord borrow = 0;
  for (uint32_t i = 0; i < N; ++i) {
    const DoubleWord d = static_cast<DoubleWord>(x[i]) - y[i] - borrow;
    difference[i] = static_cast<SecretWord>(d);
    borrow = static_cast<SecretWord>(d >> 64) & 1u;
  }
  const SecretWord addBack = 0 - borrow;
  SecretWord carry = 0;
  for (uint32_t i = 0; i < N; ++i) {
    const DoubleWord s = static_cast<DoubleWord>(difference[i]) + (m[i] & addBack) + carry;
    r[i] = static_cast<SecretWord>(s);
    carry = static_cast<SecretWord>(s >> 64);
  }
}

// r := x * y / 2^(64N) mod m for x < 2^(64N) and y < m: the engine's passes, which branch on
// no value, and the final subtraction kept by mask. The bound on x lets the same kernel bring
// unreduced words into Montgomery form.
template <uint32_t N>
void MultiplyKernel(SecretWord* r, const SecretWord* x, const SecretWord* y, const SecretWord* m,
                    SecretWord negInverse) {
  SecretWord t[N + 1];
  MultiplyMontgomeryPasses<N>(t, x, y, m, negInverse, N);
  KeepBelowModulus<N>(t, m, r);
}

// r := x^2 / 2^(64N) mod m for x < m: the engine's squaring passes (each cross product once,
// the top bit of x taken by mask) and the final subtraction kept by mask.
template <uint32_t N>
void SquareKernel(SecretWord* r, const SecretWord* x, const SecretWord* m, SecretWord negInverse) {
  SecretWord t[N + 1];
  SquareMontgomeryPasses<N>(t, x, m, negInverse, N);
  KeepBelowModulus<N>(t, m, r);
}

struct TKernels {
  ConstantTimeField::AddFunction Add;
  ConstantTimeField::AddFunction Subtract;
  ConstantTimeField::MultiplyFunction Multiply;
  ConstantTimeField::SquareFunction Square;
};

template <uint32_t... N>
constexpr std::array<TKernels, sizeof...(N)> KernelTable(std::integer_sequence<uint32_t, N...>) {
  return {TKernels{&AddKernel<N + 1>, &SubtractKernel<N + 1>, &MultiplyKernel<N + 1>,
                   &SquareKernel<N + 1>}...};
}

// Entry i serves moduli of i + 1 words.
constexpr auto kKernels = KernelTable(std::make_integer_sequence<uint32_t, kMaxSecretWords>());

}  // namespace

void LoadSecretWords(const TBigInt& v, uint32_t minimumDigits, SecretWord* words, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) words[i] = 0;
  const std::span<const uint32_t> stored = StoredDigits(v);
  if (stored.empty()) return;
  const uint32_t available = static_cast<uint32_t>(stored.size());
  const uint32_t digits = std::max(available, minimumDigits);
  for (uint32_t i = 0; i < digits; ++i) {
    // Positions past the record read its lowest digit and mask the value away.
    const uint32_t present = 0u - static_cast<uint32_t>(i < available);
    const SecretWord digit = stored[i & present] & present;
    const uint32_t position = 31 * i;
    const uint32_t word = position / 64;
    const uint32_t shift = position % 64;
    if (word < count) words[word] |= digit << shift;
    if (shift > 33 && word + 1 < count) words[word + 1] |= digit >> (64 - shift);
  }
}

bool ConstantTimeField::Initialise(const TBigInt& m) {
  if (!HoldsNumber(m) || !IsOddAtLeastThree(m)) return false;
  const uint32_t words = (BitLength(m) + 63) / 64;
  if (words > kMaxSecretWords) return false;
  words_ = words;
  digits_ = values::DigitCount(m);
  BigCopy(m, modulus_);
  BigSub(m, Small(2), modulusMinusTwo_);
  add_ = kKernels[words_ - 1].Add;
  subtract_ = kKernels[words_ - 1].Subtract;
  multiply_ = kKernels[words_ - 1].Multiply;
  square_ = kKernels[words_ - 1].Square;
  m_.Words.fill(0);
  LoadSecretWords(m, 0, m_.Words.data(), words_);
  negInverse_ = NegatedInverse(m_.Words[0]);

  TBigInt power, residue;
  SetPowerOfTwo(64 * words_, power);
  BigMod(power, modulus_, residue);
  one_.Words.fill(0);
  LoadSecretWords(residue, 0, one_.Words.data(), words_);
  SetPowerOfTwo(128 * words_, power);
  BigMod(power, modulus_, residue);
  rSquared_.Words.fill(0);
  LoadSecretWords(residue, 0, rSquared_.Words.data(), words_);
  return true;
}

void ConstantTimeField::FromWords(const SecretWord* words, uint32_t count, SecretResidue& r) const {
  // Horner's rule on blocks of WordCount() words from the top: r := r * R + block, where
  // multiplying by R^2 in Montgomery form is the step r * R and a block times R^2 brings
  // the (possibly unreduced) block into Montgomery form.
  SecretResidue block{}, result{};
  result.Words.fill(0);
  const uint32_t blocks = std::max<uint32_t>(1, (count + words_ - 1) / words_);
  for (uint32_t b = blocks; b-- > 0;) {
    block.Words.fill(0);
    for (uint32_t i = 0; i < words_ && b * words_ + i < count; ++i) {
      block.Words[i] = words[b * words_ + i];
    }
    Multiply(result, rSquared_, result);
    multiply_(block.Words.data(), block.Words.data(), rSquared_.Words.data(), m_.Words.data(),
              negInverse_);
    Add(result, block, result);
  }
  r = result;
}

void ConstantTimeField::FromSecret(const TBigInt& v, SecretResidue& r) const {
  const uint32_t digits = std::max(static_cast<uint32_t>(StoredDigits(v).size()), digits_);
  const uint32_t count = (31 * digits + 63) / 64;
  std::vector<SecretWord> words(count);
  LoadSecretWords(v, digits_, words.data(), count);
  FromWords(words.data(), count, r);
}

void ConstantTimeField::FromPublic(const TBigInt& v, SecretResidue& r) const {
  TBigInt residue;
  if (!HoldsNumber(v)) {
    residue = Small(0);
  } else {
    BigMod(v, modulus_, residue);
  }
  FromSecret(residue, r);
}

void ConstantTimeField::ToWords(const SecretResidue& x, SecretWord* plain) const {
  SecretResidue unit{}, value;
  unit.Words[0] = 1;
  multiply_(value.Words.data(), x.Words.data(), unit.Words.data(), m_.Words.data(), negInverse_);
  for (uint32_t i = 0; i < words_; ++i) plain[i] = value.Words[i];
}

void ConstantTimeField::ToPublicInteger(const SecretResidue& x, TBigInt& v) const {
  std::array<SecretWord, kMaxSecretWords> plain{};
  ToWords(x, plain.data());
  BigFromWords(plain.data(), words_, v);
}

void ConstantTimeField::Select(SecretWord mask, const SecretResidue& x, const SecretResidue& y,
                               SecretResidue& r) const {
  for (uint32_t i = 0; i < words_; ++i) r.Words[i] = (x.Words[i] & mask) | (y.Words[i] & ~mask);
}

SecretWord ConstantTimeField::EqualMask(const SecretResidue& x, const SecretResidue& y) const {
  SecretWord difference = 0;
  for (uint32_t i = 0; i < words_; ++i) difference |= x.Words[i] ^ y.Words[i];
  return field::EqualMask(difference, 0);
}

void ConstantTimeField::PowerPublicExponent(const SecretResidue& x, const TBigInt& e,
                                            SecretResidue& r) const {
  std::array<SecretResidue, 16> table;
  table[0] = one_;
  table[1] = x;
  for (uint32_t i = 2; i < 16; ++i) Multiply(table[i - 1], x, table[i]);
  const uint32_t bits = IsZero(e) ? 0 : BitLength(e);
  const uint32_t windows = (bits + 3) / 4;
  SecretResidue result = one_;
  for (uint32_t w = windows; w-- > 0;) {
    for (int i = 0; i < 4; ++i) Square(result, result);
    uint32_t digit = 0;
    for (uint32_t b = 4; b-- > 0;) {
      const uint32_t position = 4 * w + b;
      digit = 2 * digit + (position < bits && Bit(e, position) != 0 ? 1 : 0);
    }
    // The exponent is public, so its digit may index the table; a zero digit still
    // multiplies (by one) to keep every window alike.
    Multiply(result, table[digit], result);
  }
  r = result;
}

SecretWord ConstantTimeField::InvertByFermat(const SecretResidue& x, SecretResidue& r) const {
  SecretResidue inverse, product;
  PowerPublicExponent(x, modulusMinusTwo_, inverse);
  Multiply(inverse, x, product);
  r = inverse;
  return EqualMask(product, one_);
}

}  // namespace velmorax::field
