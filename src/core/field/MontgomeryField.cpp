// Set-up and conversions of the field context; the products themselves are the kernels of
// MontgomeryKernels.h, picked once per modulus for its word count.
#include "MontgomeryField.h"

#include <array>
#include <bit>
#include <utility>

#include "BigIntChecks.h"
#include "SmallValues.h"
#include "WindowPower.h"
#include "WordConversion.h"

namespace velmorax::field {
namespace {

// acc := x^e for a word count fixed at compile time, so that the power's products inline.
template <uint32_t N>
void PowerKernel(const Word* x, const ExponentBits& e, const Word* m, Word negInverse, Word* table,
                 Word* acc) {
  SlidingWindowPower(
      x, e, N, table, acc,
      [m, negInverse](Word* out, const Word* a, const Word* b) {
        Word scratch[N + 2];
        MultiplyMontgomeryWords<N>(out, a, b, m, negInverse, N, scratch);
      },
      [m, negInverse](Word* out, const Word* a) {
        Word scratch[2 * N + 1];
        SquareMontgomeryWords<N>(out, a, m, negInverse, N, scratch);
      });
}

// acc := base^e in Montgomery form (e of at least one bit) by square-and-multiply from the
// top bit, each multiplication a single pass by the plain base.
template <uint32_t N>
void SmallBasePowerKernel(Word base, const Word* baseMontgomery, const ExponentBits& e,
                          const Word* m, Word negInverse, unsigned shift, Word* acc) {
  Word scratch[N + 2];
  for (uint32_t j = 0; j < N; ++j) acc[j] = baseMontgomery[j];
  for (int64_t i = static_cast<int64_t>(e.Length()) - 2; i >= 0; --i) {
    SquareMontgomeryWords<N>(acc, acc, m, negInverse, N, scratch);
    if (e.Bit(static_cast<uint32_t>(i)) != 0) MultiplySmallModWords<N>(acc, acc, base, m, N, shift);
  }
}

struct TKernels {
  MontgomeryField::AddFunction Add;
  MontgomeryField::AddFunction Subtract;
  MontgomeryField::MultiplyFunction Multiply;
  MontgomeryField::SquareFunction Square;
  MontgomeryField::PowerFunction Power;
  MontgomeryField::MultiplySmallFunction MultiplySmall;
  MontgomeryField::SmallBasePowerFunction SmallBasePower;
};

template <uint32_t... N>
constexpr std::array<TKernels, sizeof...(N)> KernelTable(std::integer_sequence<uint32_t, N...>) {
  return {TKernels{&AddModWords<N + 1>, &SubtractModWords<N + 1>, &MultiplyMontgomeryWords<N + 1>,
                   &SquareMontgomeryWords<N + 1>, &PowerKernel<N + 1>,
                   &MultiplySmallModWords<N + 1>, &SmallBasePowerKernel<N + 1>}...};
}

// Entry i serves moduli of i + 1 words.
constexpr auto kKernels = KernelTable(std::make_integer_sequence<uint32_t, kMaxFieldWords>());

}  // namespace

bool MontgomeryField::Initialise(const TBigInt& m) {
  if (!values::HoldsNumber(m) || !values::IsOddAtLeastThree(m)) return false;
  words_ = field::WordCount(m);
  if (words_ > kMaxFieldWords) return false;
  BigCopy(m, modulus_);
  WordsFromBig(m, m_.Words.data(), words_);
  negInverse_ = NegatedInverse(m_.Words[0]);
  const TKernels& kernels = kKernels[words_ - 1];
  add_ = kernels.Add;
  subtract_ = kernels.Subtract;
  multiply_ = kernels.Multiply;
  square_ = kernels.Square;
  power_ = kernels.Power;
  multiplySmall_ = kernels.MultiplySmall;
  smallBasePower_ = kernels.SmallBasePower;
  shift_ = static_cast<unsigned>(std::countl_zero(m_.Words[words_ - 1]));

  // R mod m from 2^(L-1) (L the bit length of m, so below m) up to 2^(64k), by 2^31 at a
  // time and the rest by doublings; then the Montgomery form of 2^k by k more doublings,
  // which six Montgomery squarings take to that of 2^(64k) = R, that is R^2 mod m. No long
  // division, and a few steps even for a modulus just above a word boundary.
  const uint32_t bits = values::BitLength(m);
  for (uint32_t i = 0; i < words_; ++i) one_.Words[i] = 0;
  one_.Words[(bits - 1) / 64] = Word{1} << ((bits - 1) % 64);
  uint32_t doublings = 64 * words_ - (bits - 1);
  for (; doublings >= 31; doublings -= 31) {
    multiplySmall_(one_.Words.data(), one_.Words.data(), Word{1} << 31, m_.Words.data(), words_,
                   shift_);
  }
  for (; doublings > 0; --doublings) Add(one_, one_, one_);
  rSquared_ = one_;
  for (uint32_t i = 0; i < words_; ++i) Add(rSquared_, rSquared_, rSquared_);
  for (int i = 0; i < 6; ++i) Square(rSquared_, rSquared_);
  Negate(one_, minusOne_);
  return true;
}

void MontgomeryField::FromInteger(const TBigInt& v, FieldElement& r) const {
  FieldElement plain;
  if (!values::HoldsNumber(v)) {
    for (uint32_t i = 0; i < words_; ++i) plain.Words[i] = 0;
  } else if (v.Sign == 1 && BigCompareAbs(v, modulus_) == moSmaller) {
    WordsFromBig(v, plain.Words.data(), words_);
  } else {
    TBigInt residue;
    BigMod(v, modulus_, residue);
    WordsFromBig(residue, plain.Words.data(), words_);
  }
  Multiply(plain, rSquared_, r);
}

void MontgomeryField::ToInteger(const FieldElement& x, TBigInt& v) const {
  FieldElement unit, plain;
  for (uint32_t i = 0; i < words_; ++i) unit.Words[i] = i == 0 ? 1 : 0;
  Multiply(x, unit, plain);
  BigFromWords(plain.Words.data(), words_, v);
  VELMORAX_CHECK_NORMAL(v);
}

void MontgomeryField::Negate(const FieldElement& x, FieldElement& r) const {
  FieldElement zero;
  for (uint32_t i = 0; i < words_; ++i) zero.Words[i] = 0;
  Subtract(zero, x, r);
}

void MontgomeryField::Power(const FieldElement& x, const TBigInt& e, FieldElement& r) const {
  const ExponentBits bits(e);
  if (bits.Length() == 0) {
    r = one_;
    return;
  }
  Word table[kMaxWindowTable * kMaxFieldWords];
  FieldElement acc;
  power_(x.Words.data(), bits, m_.Words.data(), negInverse_, table, acc.Words.data());
  r = acc;
}

void MontgomeryField::PowerOfSmall(uint32_t base, const TBigInt& e, FieldElement& r) const {
  const ExponentBits bits(e);
  FieldElement b;
  FromInteger(values::Small(base), b);
  if (bits.Length() == 0 || IsZero(b)) {
    r = bits.Length() == 0 ? one_ : b;
    return;
  }
  FieldElement acc;
  smallBasePower_(base, b.Words.data(), bits, m_.Words.data(), negInverse_, shift_,
                  acc.Words.data());
  r = acc;
}

bool MontgomeryField::Invert(const FieldElement& x, FieldElement& r) const {
  TBigInt value, inverse;
  ToInteger(x, value);
  BigInverseMod(value, modulus_, inverse);
  if (!values::HoldsNumber(inverse)) return false;
  FromInteger(inverse, r);
  return true;
}

bool MontgomeryField::IsZero(const FieldElement& x) const {
  for (uint32_t i = 0; i < words_; ++i) {
    if (x.Words[i] != 0) return false;
  }
  return true;
}

bool MontgomeryField::Equal(const FieldElement& x, const FieldElement& y) const {
  for (uint32_t i = 0; i < words_; ++i) {
    if (x.Words[i] != y.Words[i]) return false;
  }
  return true;
}

}  // namespace velmorax::field
