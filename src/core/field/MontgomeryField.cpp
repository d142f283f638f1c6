// Set-up and conversions of the field context; the products themselves are the kernels of
// MontgomeryKernels.h, picked once per modulus for its word count.
#include "MontgomeryField.h"

#include <array>
#include <utility>

#include "BigIntChecks.h"
#include "SmallValues.h"
#include "WindowPower.h"
#include "WordConversion.h"

namespace velmorax::field {
namespace {

struct TKernels {
  MontgomeryField::AddFunction Add;
  MontgomeryField::AddFunction Subtract;
  MontgomeryField::MultiplyFunction Multiply;
  MontgomeryField::SquareFunction Square;
};

template <uint32_t... N>
constexpr std::array<TKernels, sizeof...(N)> KernelTable(std::integer_sequence<uint32_t, N...>) {
  return {TKernels{&AddModWords<N + 1>, &SubtractModWords<N + 1>, &MultiplyMontgomeryWords<N + 1>,
                   &SquareMontgomeryWords<N + 1>}...};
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

  // R mod m and R^2 mod m by doubling 1 (below m) 64k and 128k times: no division, and
  // cheap next to the products the context is built for.
  for (uint32_t i = 0; i < words_; ++i) one_.Words[i] = i == 0 ? 1 : 0;
  for (uint32_t i = 0; i < 64 * words_; ++i) Add(one_, one_, one_);
  rSquared_ = one_;
  for (uint32_t i = 0; i < 64 * words_; ++i) Add(rSquared_, rSquared_, rSquared_);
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
  SlidingWindowPower(
      x.Words.data(), bits, words_, table, acc.Words.data(),
      [this](Word* out, const Word* a, const Word* b) {
        Word scratch[kMaxFieldWords + 2];
        multiply_(out, a, b, m_.Words.data(), negInverse_, words_, scratch);
      },
      [this](Word* out, const Word* a) {
        Word scratch[2 * kMaxFieldWords + 1];
        square_(out, a, m_.Words.data(), negInverse_, words_, scratch);
      });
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
