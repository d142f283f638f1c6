// Euclidean division: quotient and remainder signs, awkward divisors, division by zero,
// and operands that read exactly as before.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "BigTestHelpers.h"
#include "GmpOracle.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

using testing::ExpectSameRecord;
using testing::FromDecimal;
using testing::FromMpz;
using testing::ToMpz;

// Sign 0 marks a negative value and Sign 1 a positive one.
constexpr uint32_t kNegative = 0;
constexpr uint32_t kPositive = 1;

struct DivModCase {
  const char* name;
  const char* a;
  const char* b;
  const char* q;
  // qSign is checked on its own because a zero quotient may carry either Sign, which mpz values
  // cannot show.
  uint32_t qSign;
  const char* r;
};

void PrintTo(const DivModCase& c, std::ostream* os) {
  *os << c.a << " divided by " << c.b << " gives quotient " << c.q << " with Sign " << c.qSign
      << " and remainder " << c.r;
}

class BigDivModSigns : public ::testing::TestWithParam<DivModCase> {};

TEST_P(BigDivModSigns, GivesTheEuclideanQuotientAndRemainder) {
  const DivModCase& c = GetParam();
  const TBigInt a = FromDecimal(c.a);
  const TBigInt b = FromDecimal(c.b);
  TBigInt q;
  TBigInt r;
  // Euclidean division gives 0 <= r < |b| and a = q*b + r. For -7 / 2, r = 1 and q = -4; for 7 /
  // -2, q = -3 and r = 1.
  BigDivMod(a, b, q, r);
  ASSERT_TRUE(BigIsNormalForm(q));
  ASSERT_TRUE(BigIsNormalForm(r));
  EXPECT_EQ(ToMpz(q), mpz_class(c.q));
  EXPECT_EQ(q.Sign, c.qSign);
  EXPECT_EQ(ToMpz(r), mpz_class(c.r));
  // The remainder always has Sign 1, including when it is zero.
  EXPECT_EQ(r.Sign, 1);

  TBigInt quotientOnly;
  BigDiv(a, b, quotientOnly);
  // BigDiv and BigMod must each match BigDivMod exactly, Sign and digits included.
  ExpectSameRecord(q, quotientOnly);
  TBigInt remainderOnly;
  BigMod(a, b, remainderOnly);
  ExpectSameRecord(r, remainderOnly);
}

INSTANTIATE_TEST_SUITE_P(
    AllSignCombinations, BigDivModSigns,
    ::testing::Values(DivModCase{"PositiveByPositive", "7", "2", "3", kPositive, "1"},
                      DivModCase{"NegativeByPositive", "-7", "2", "-4", kNegative, "1"},
                      DivModCase{"PositiveByNegative", "7", "-2", "-3", kNegative, "1"},
                      DivModCase{"NegativeByNegative", "-7", "-2", "4", kPositive, "1"},
                      DivModCase{"NegativeExactly", "-6", "3", "-2", kNegative, "0"},
                      DivModCase{"SmallNegativeByPositive", "-2", "5", "-1", kNegative, "3"},
                      DivModCase{"EqualOperands", "5", "5", "1", kPositive, "0"},
                      DivModCase{"SmallPositiveByNegative", "2", "-5", "0", kNegative, "2"},
                      DivModCase{"ZeroByNegative", "0", "-5", "0", kNegative, "0"},
                      DivModCase{"SmallNegativeByNegative", "-2", "-5", "1", kPositive, "3"},
                      // A negative dividend whose quotient carries into a new digit.
                      DivModCase{"QuotientCarriesIntoANewDigit", "-4294967295", "2", "-2147483648",
                                 kNegative, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BigDivMod, NegativeZeroDividendGivesAQuotientSignedByTheRule) {
  const TBigInt minusZero = FromMpz(0, true);
  TBigInt q;
  TBigInt r;
  BigDivMod(minusZero, FromDecimal("5"), q, r);
  EXPECT_EQ(ToMpz(q), 0);
  // The quotient Sign follows the Sign rule even for a -0 dividend, so dividing by 5 gives -0 and
  // dividing by -5 gives +0.
  EXPECT_EQ(q.Sign, kNegative);
  EXPECT_EQ(ToMpz(r), 0);
  EXPECT_EQ(r.Sign, 1);
  BigDivMod(minusZero, FromDecimal("-5"), q, r);
  EXPECT_EQ(q.Sign, kPositive);
}

// Divisors whose top digit is 1, about 2^30 or 2^31 - 1 put the quotient-digit estimate
// at its extremes; a = q*b + r is rebuilt from known parts and split again.
TEST(BigDivMod, AwkwardTopDigitsGiveExactQuotients) {
  // base is 2^31, the digit radix of the records.
  const mpz_class base = mpz_class(1) << 31;
  const uint32_t tops[] = {1u, 0x3FFFFFFFu, 0x40000000u, 0x7FFFFFFEu, 0x7FFFFFFFu};
  for (uint32_t top : tops) {
    for (int divisorDigits = 1; divisorDigits <= 4; ++divisorDigits) {
      mpz_class b = top;
      // Below the top digit, the digits alternate between 2^31 - 1 and 0.
      for (int i = 1; i < divisorDigits; ++i) b = b * base + (i % 2 == 0 ? 0 : 0x7FFFFFFF);
      const mpz_class q = (base * base * base - 1) / 3;  // three digits of alternating bits
      // r = b - 1 is the largest remainder; when b is 1, r is 0.
      const mpz_class r = b - 1;
      const mpz_class a = q * b + r;
      TBigInt quotient;
      TBigInt remainder;
      BigDivMod(FromMpz(a), FromMpz(b), quotient, remainder);
      EXPECT_EQ(ToMpz(quotient), q) << "top " << top << " digits " << divisorDigits;
      EXPECT_EQ(ToMpz(remainder), r) << "top " << top << " digits " << divisorDigits;
      BigDivMod(FromMpz(-a), FromMpz(b), quotient, remainder);
      // -a = (-q - 1)*b + (b - r), and b - r = 1, so the remainder is 1 unless r is 0.
      EXPECT_EQ(ToMpz(quotient), r == 0 ? mpz_class(-q) : mpz_class(-q - 1));
      EXPECT_EQ(ToMpz(remainder), r == 0 ? 0 : 1);
    }
  }
}

// The residue is taken modulo |m|, so -98 mod -97 gives 96.
TEST(BigMod, GivesTheNonNegativeResidueForEitherSignOfTheModulus) {
  const struct {
    const char* a;
    const char* m;
    const char* r;
  } cases[] = {
      {"-1", "97", "96"},   {"-1", "-97", "96"},
      {"42", "97", "42"},   {"0", "97", "0"},
      {"-97", "97", "0"},   {"96", "-97", "96"},
      {"-98", "-97", "96"}, {"-4611686018427387904", "4611686018427387903", "4611686018427387902"},
  };
  for (const auto& c : cases) {
    TBigInt r;
    BigMod(FromDecimal(c.a), FromDecimal(c.m), r);
    EXPECT_TRUE(BigIsNormalForm(r));
    EXPECT_EQ(ToMpz(r), mpz_class(c.r)) << c.a << " mod " << c.m;
    EXPECT_EQ(r.Sign, 1) << c.a << " mod " << c.m;
  }
}

// A zero divisor has no quotient; the defined answer keeps a = q*b + r and cannot hang.
TEST(BigDivision, ZeroDivisorGivesZeroQuotientAndTheDividendAsRemainder) {
  for (const bool negativeZero : {false, true}) {
    const TBigInt zero = FromMpz(0, negativeZero);
    const TBigInt a = FromDecimal("-123456789012345678901234567890");
    // q starts at 77 so that the zero quotient with Sign 1 must be written.
    TBigInt q = FromDecimal("77");
    TBigInt r;
    BigDivMod(a, zero, q, r);
    EXPECT_TRUE(BigIsNormalForm(q));
    EXPECT_EQ(ToMpz(q), 0);
    EXPECT_EQ(q.Sign, 1);
    // The remainder must be the dividend itself, Sign and digits, so that a = 0*b + r holds.
    ExpectSameRecord(a, r);

    TBigInt quotientOnly = FromDecimal("77");
    BigDiv(a, zero, quotientOnly);
    ExpectSameRecord(q, quotientOnly);
    TBigInt remainderOnly;
    BigMod(a, zero, remainderOnly);
    ExpectSameRecord(a, remainderOnly);
  }
}

TEST(BigDivision, OperandsReadExactlyAsBefore) {
  const char* values[] = {"-7", "7", "-0", "0", "-18446744073709551617", "4294967296", "-5"};
  for (const char* left : values) {
    for (const char* right : values) {
      // The -0 operand is built with FromMpz(0, true) to get a zero with Sign 0.
      TBigInt a = std::string(left) == "-0" ? FromMpz(0, true) : FromDecimal(left);
      TBigInt b = std::string(right) == "-0" ? FromMpz(0, true) : FromDecimal(right);
      const TBigInt aBefore = a;
      const TBigInt bBefore = b;
      TBigInt q;
      TBigInt r;
      BigDivMod(a, b, q, r);
      BigDiv(a, b, q);
      BigMod(a, b, r);
      // All three calls have run, and each operand must still match its saved copy exactly.
      ExpectSameRecord(aBefore, a);
      ExpectSameRecord(bBefore, b);
    }
  }
}

// Results are formed in working storage before they are written, so an output may share
// a record with an operand.
TEST(BigDivision, OutputsMayBeTheOperands) {
  const TBigInt a = FromDecimal("-100000000000000000007");
  const TBigInt b = FromDecimal("-4294967311");
  TBigInt expectedQ;
  TBigInt expectedR;
  BigDivMod(a, b, expectedQ, expectedR);

  TBigInt x = a;
  TBigInt y = b;
  // The quotient overwrites the dividend and the remainder overwrites the divisor.
  BigDivMod(x, y, x, y);
  ExpectSameRecord(expectedQ, x);
  ExpectSameRecord(expectedR, y);

  x = a;
  y = b;
  // The outputs are swapped: the quotient goes over the divisor and the remainder over the
  // dividend.
  BigDivMod(x, y, y, x);
  ExpectSameRecord(expectedQ, y);
  ExpectSameRecord(expectedR, x);

  x = a;
  BigDiv(x, b, x);
  ExpectSameRecord(expectedQ, x);
  x = a;
  BigMod(x, b, x);
  ExpectSameRecord(expectedR, x);
  y = b;
  BigMod(a, y, y);
  ExpectSameRecord(expectedR, y);
}

}  // namespace
}  // namespace velmorax
