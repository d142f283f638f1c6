// BigPowMod on the field engine: the operands are converted to 64-bit words once, the
// power runs in Montgomery form without allocating, and the result is converted back once.
// Moduli longer than the field context serves run the same kernels on words held for the
// whole operation; even moduli, which have no Montgomery form, square and multiply with
// plain modular products.
#include <cstdint>
#include <utility>
#include <vector>

#include "BigIntChecks.h"
#include "MontgomeryField.h"
#include "SmallValues.h"
#include "WindowPower.h"
#include "WordConversion.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

using field::Word;

// r := x^e mod m for an odd m of more than kMaxFieldWords words, 0 < x < m, e >= 1.
void LongModulusPower(const TBigInt& x, const field::ExponentBits& e, const TBigInt& m,
                      TBigInt& r) {
  const uint32_t n = field::WordCount(m);
  // m, R^2 mod m, x, acc, a plain 1, the window table, and the product scratch.
  std::vector<Word> buffer(static_cast<size_t>(n) * (5 + field::kMaxWindowTable) + 2 * n + 2);
  Word* mw = buffer.data();
  Word* rSquared = mw + n;
  Word* xw = rSquared + n;
  Word* acc = xw + n;
  Word* unit = acc + n;
  Word* table = unit + n;
  Word* scratch = table + static_cast<size_t>(n) * field::kMaxWindowTable;
  field::WordsFromBig(m, mw, n);
  const Word negInverse = field::NegatedInverse(mw[0]);
  for (uint32_t i = 0; i < n; ++i) rSquared[i] = i == 0 ? 1 : 0;
  for (uint32_t i = 0; i < 128 * n; ++i) field::AddModWords<0>(rSquared, rSquared, rSquared, mw, n);
  const auto multiply = [&](Word* out, const Word* a, const Word* b) {
    field::MultiplyMontgomeryWords<0>(out, a, b, mw, negInverse, n, scratch);
  };
  const auto square = [&](Word* out, const Word* a) {
    field::SquareMontgomeryWords<0>(out, a, mw, negInverse, n, scratch);
  };
  field::WordsFromBig(x, xw, n);
  multiply(xw, xw, rSquared);
  field::SlidingWindowPower(xw, e, n, table, acc, multiply, square);
  for (uint32_t i = 0; i < n; ++i) unit[i] = i == 0 ? 1 : 0;
  multiply(acc, acc, unit);
  field::BigFromWords(acc, n, r);
}

// r := x^e mod m by square-and-multiply from the top bit, for any m >= 2.
void PlainPower(const TBigInt& x, const field::ExponentBits& e, const TBigInt& m, TBigInt& r) {
  TBigInt acc, next;
  BigCopy(x, acc);
  for (int64_t i = static_cast<int64_t>(e.Length()) - 2; i >= 0; --i) {
    BigSquareMod(acc, m, next);
    std::swap(acc, next);
    if (e.Bit(static_cast<uint32_t>(i)) != 0) {
      BigMulMod(acc, x, m, next);
      std::swap(acc, next);
    }
  }
  r = std::move(acc);
}

}  // namespace

void BigPowMod(const TBigInt& base, const TBigInt& e, const TBigInt& m, TBigInt& r) {
  TBigInt modulus;
  BigCopy(m, modulus);
  BigAbsInPlace(modulus);
  if (values::IsZero(modulus) || values::MagnitudeIs(modulus, 1)) {
    values::SetSmall(0, r);
    return;
  }
  TBigInt x;
  BigMod(base, modulus, x);
  if (values::IsZero(x)) {
    values::SetSmall(0, r);
    return;
  }
  const field::ExponentBits bits(e);
  if (bits.Length() == 0) {
    values::SetSmall(1, r);
    return;
  }
  TBigInt result;
  field::MontgomeryField F;
  if (!values::IsOdd(modulus)) {
    PlainPower(x, bits, modulus, result);
  } else if (F.Initialise(modulus)) {
    field::FieldElement xm, power;
    F.FromInteger(x, xm);
    F.Power(xm, e, power);
    F.ToInteger(power, result);
  } else {
    LongModulusPower(x, bits, modulus, result);
  }
  r = std::move(result);
  VELMORAX_CHECK_NORMAL(r);
}

}  // namespace velmorax
