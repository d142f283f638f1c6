// Exact integer arithmetic on hand-picked operands: the digit-boundary cases, the Sign of
// every zero result, and the records that may be shared between operands and result.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "GmpOracle.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

using testing::FromSignedDecimal;
using testing::SignedText;

// 2^31 is the smallest magnitude that needs a second 31-bit digit, and 2^31 - 1 is the largest
// that fits in one. Cases built from this pair therefore step across the first digit boundary.
const std::string kTwo31 = "2147483648";
const std::string kTwo31Minus1 = "2147483647";

// Numbers are written as signed decimal texts; "-0" is a zero with Sign 0.
TBigInt N(const std::string& text) {
  return FromSignedDecimal(text);
}

::testing::AssertionResult Holds(const TBigInt& a, const std::string& expected) {
  // The normal-form check comes first. A result with the right value but a stale or oversized
  // digit count still fails, even though its text would match.
  if (!BigIsNormalForm(a)) return ::testing::AssertionFailure() << "not in normal form";
  // SignedText writes the Sign even for zero, so "0" and "-0" are different texts. This makes the
  // Sign of every zero result part of the comparison.
  const std::string actual = SignedText(a);
  if (actual != expected) {
    return ::testing::AssertionFailure() << "holds " << actual << ", expected " << expected;
  }
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------
// Comparison
// ---------------------------------------------------------------------------------------

TEST(BigCompareAbs, ComparesMagnitudesOnly) {
  struct Case {
    std::string a, b;
    TMagnitudeOrder order;
  };
  // 4611686018427387904 is 2^62, the smallest three-digit magnitude; adding 1 changes only its
  // lowest digit. The -5/5 and -7/3 rows show that the Sign plays no part. The 0/-0 row shows that
  // both zeros compare equal.
  const std::vector<Case> cases = {
      {kTwo31, kTwo31Minus1, moGreater},
      {kTwo31Minus1, kTwo31, moSmaller},
      {"3", "5", moSmaller},
      {"5", "3", moGreater},
      {"-5", "5", moEqual},
      {"0", "-0", moEqual},
      {"-7", "3", moGreater},
      {"4611686018427387905", "4611686018427387904", moGreater},
      {"4611686018427387904", "4611686018427387904", moEqual},
  };
  for (const Case& c : cases) {
    // Each operand is a fresh record built by N, so no case can disturb the records of another.
    EXPECT_EQ(BigCompareAbs(N(c.a), N(c.b)), c.order) << c.a << " vs " << c.b;
  }
  // The values are part of the contract: callers compare with the numbers.
  EXPECT_EQ(static_cast<int>(moGreater), 0);
  EXPECT_EQ(static_cast<int>(moSmaller), 1);
  EXPECT_EQ(static_cast<int>(moEqual), 2);
}

// ---------------------------------------------------------------------------------------
// Addition and subtraction
// ---------------------------------------------------------------------------------------

struct BinaryCase {
  // result is left empty in suites that check only the form and the Sign of a record.
  std::string a, b, result;
};

// A case of the parameterised suites: two operands, the expected result, and the name the
// instance runs under.
struct NamedBinaryCase {
  std::string name, a, b, result;
};

// gtest finds this PrintTo by argument-dependent lookup in this namespace. A failing instance then
// prints its operands instead of raw bytes.
void PrintTo(const NamedBinaryCase& c, std::ostream* os) {
  *os << "a = " << c.a << ", b = " << c.b << ", result " << c.result;
}

// The instance name is taken from the case's name field. Names must be unique within a suite and
// made only of letters and digits.
constexpr auto kCaseName = [](const auto& info) { return info.param.name; };

class BigAddTest : public ::testing::TestWithParam<NamedBinaryCase> {};

TEST_P(BigAddTest, GivesTheSumWithTheSpecifiedSign) {
  // c starts as a large negative three-digit value. Any digit or Sign that BigAdd fails to
  // overwrite then shows in the result.
  TBigInt c = N("-999999999999999999999999");
  BigAdd(N(GetParam().a), N(GetParam().b), c);
  EXPECT_TRUE(Holds(c, GetParam().result)) << GetParam().a << " + " << GetParam().b;
}

// The zero rows show that a zero sum takes the Sign of a. For example 5 + -5 gives 0, -5 + 5 gives
// -0, -0 + 0 gives -0 and 0 + -0 gives 0. A nonzero sum takes the Sign of its value, as in -0 + 7
// = 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, BigAddTest,
    ::testing::Values(NamedBinaryCase{"CarryIntoASecondDigit", kTwo31Minus1, "1", kTwo31},
                      NamedBinaryCase{"OppositesGivePlusZero", "5", "-5", "0"},
                      NamedBinaryCase{"OppositesGiveMinusZero", "-5", "5", "-0"},
                      NamedBinaryCase{"NegativeAndLargerPositive", "-3", "5", "2"},
                      NamedBinaryCase{"PositiveAndLargerNegative", "3", "-5", "-2"},
                      NamedBinaryCase{"BothNegative", "-3", "-5", "-8"},
                      NamedBinaryCase{"ZeroAndMinusZero", "0", "-0", "0"},
                      NamedBinaryCase{"MinusZeroAndZero", "-0", "0", "-0"},
                      NamedBinaryCase{"BothMinusZero", "-0", "-0", "-0"},
                      NamedBinaryCase{"MinusZeroAndSeven", "-0", "7", "7"},
                      NamedBinaryCase{"ZeroAndMinusSeven", "0", "-7", "-7"},
                      NamedBinaryCase{"BorrowOutOfTheTopDigit", "4611686018427387904", "-1",
                                      "4611686018427387903"},
                      NamedBinaryCase{"ShortNegativeAndLongPositive", "-1", "4611686018427387904",
                                      "4611686018427387903"},
                      NamedBinaryCase{"CarryIntoAThirdDigit", "4611686018427387903", "1",
                                      "4611686018427387904"},
                      NamedBinaryCase{"OppositesOfThreeDigits", "-4611686018427387904",
                                      "4611686018427387904", "-0"}),
    kCaseName);

class BigSubTest : public ::testing::TestWithParam<NamedBinaryCase> {};

// A zero difference takes the Sign of a: 5 - 5 gives 0, -5 - -5 gives -0 and -0 - 0 gives -0. This
// is the same result as BigAdd(a, -b) gives.
TEST_P(BigSubTest, GivesTheDifferenceWithTheSignOfAddingTheNegation) {
  const TBigInt b = N(GetParam().b);
  // c starts as a three-digit value, larger than any expected result, so leftover high digits
  // would break normal form.
  TBigInt c = N("12345678901234567890");
  BigSub(N(GetParam().a), b, c);
  EXPECT_TRUE(Holds(c, GetParam().result)) << GetParam().a << " - " << GetParam().b;
  // After the call, the subtrahend must still read exactly as it was passed in.
  EXPECT_EQ(SignedText(b), GetParam().b);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BigSubTest,
    ::testing::Values(NamedBinaryCase{"BorrowOutOfTheSecondDigit", kTwo31, "1", kTwo31Minus1},
                      NamedBinaryCase{"ZeroMinusOne", "0", "1", "-1"},
                      NamedBinaryCase{"EqualPositives", "5", "5", "0"},
                      NamedBinaryCase{"EqualNegatives", "-5", "-5", "-0"},
                      NamedBinaryCase{"MinusZeroMinusZero", "-0", "0", "-0"},
                      NamedBinaryCase{"ZeroMinusZero", "0", "0", "0"},
                      NamedBinaryCase{"ZeroMinusMinusZero", "0", "-0", "0"},
                      NamedBinaryCase{"MinusZeroMinusMinusZero", "-0", "-0", "-0"},
                      NamedBinaryCase{"SmallerMinusLarger", "3", "5", "-2"},
                      NamedBinaryCase{"NegativeMinusPositive", "-3", "5", "-8"},
                      NamedBinaryCase{"PositiveMinusNegative", "3", "-5", "8"},
                      NamedBinaryCase{"BorrowOutOfTheThirdDigit", "4611686018427387904", "1",
                                      "4611686018427387903"}),
    kCaseName);

TEST(BigSub, TwoToThe31MinusOneHasOneDigit) {
  TBigInt c;
  BigSub(N(kTwo31), N("1"), c);
  // Limbs[0] holds the digit count, followed by the 31-bit digits, lowest first. 2^31 is {2, 0,
  // 1}, and subtracting 1 shrinks it to the single digit 2^31 - 1.
  EXPECT_EQ(c.Limbs, (std::vector<uint32_t>{1, 2147483647}));
}

TEST(BigAdd, CarryIntoANewDigit) {
  TBigInt c;
  BigAdd(N(kTwo31Minus1), N("1"), c);
  // 2^31 - 1 + 1 carries out of the only digit. The record grows to count 2, with low digit 0 and
  // high digit 1.
  EXPECT_EQ(c.Limbs, (std::vector<uint32_t>{2, 0, 1}));
}

// Shared records: the output may be an operand, and both operands may be one record.
TEST(BigAdd, AnyOfTheRecordsMayBeTheSame) {
  const std::string a = "-98765432109876543210987654321";
  const std::string b = "12345678901234567890";
  TBigInt x = N(a);
  // Both operands and the output are one record, so the sum must be formed before x is
  // overwritten.
  BigAdd(x, x, x);
  EXPECT_TRUE(Holds(x, "-197530864219753086421975308642"));

  x = N(a);
  TBigInt y = N(b);
  // The output is the first operand. y is checked afterwards to confirm that only x changed.
  BigAdd(x, y, x);
  EXPECT_TRUE(Holds(x, "-98765432097530864309753086431"));
  EXPECT_TRUE(Holds(y, b));

  x = N(a);
  // This time the output is the second operand, and the first is left as read.
  BigAdd(x, y, y);
  EXPECT_TRUE(Holds(y, "-98765432097530864309753086431"));

  // A short output record that must grow past its operand's storage.
  x = N(b);
  // Sixty nines is about 2^199, or seven digits, against the three of x. The sum must therefore
  // grow x well past its former storage.
  y = N("-" + std::string(60, '9'));
  BigAdd(x, y, x);
  // The magnitude is 10^60 - 1 - 12345678901234567890. Its last twenty digits are
  // 99999999999999999999 - 12345678901234567890 = 87654321098765432109.
  EXPECT_TRUE(Holds(x, "-999999999999999999999999999999999999999987654321098765432109"));

  x = N("-5");
  // Self-addition within a single digit, with a negative Sign that must be kept.
  BigAdd(x, x, x);
  EXPECT_TRUE(Holds(x, "-10"));
}

TEST(BigSub, OutputMayBeEitherOperandAndBothMayBeOne) {
  TBigInt x = N("100000000000000000000");
  TBigInt y = N("-1");
  // The output overwrites the minuend, and the subtrahend -1 must read unchanged afterwards.
  BigSub(x, y, x);
  EXPECT_TRUE(Holds(x, "100000000000000000001"));
  EXPECT_TRUE(Holds(y, "-1"));

  x = N("5");
  y = N("100000000000000000000");
  // The output overwrites the subtrahend. 5 - 10^20 gives -99999999999999999995.
  BigSub(x, y, y);
  EXPECT_TRUE(Holds(y, "-99999999999999999995"));

  x = N("-12345678901234567890");
  // x - x with one record is zero with the Sign of a, so a negative x gives -0. The positive 7
  // below, written to a separate record, gives 0.
  BigSub(x, x, x);
  EXPECT_TRUE(Holds(x, "-0"));
  x = N("7");
  TBigInt c;
  BigSub(x, x, c);
  EXPECT_TRUE(Holds(c, "0"));
}

TEST(BigNegate, FlipsTheSignOfZeroToo) {
  struct Case {
    std::string a, result;
  };
  // Negation flips the Sign of zero as well, so it never turns -0 into a canonical 0.
  for (const Case& c : std::vector<Case>{{"0", "-0"}, {"-0", "0"}, {"5", "-5"}, {"-5", "5"}}) {
    TBigInt a = N(c.a);
    BigNegate(a);
    EXPECT_TRUE(Holds(a, c.result)) << c.a;
  }
}

// ---------------------------------------------------------------------------------------
// Multiplication and squaring
// ---------------------------------------------------------------------------------------

class BigMulTest : public ::testing::TestWithParam<NamedBinaryCase> {};

TEST_P(BigMulTest, SignIsPositiveExactlyWhenTheSignsAgree) {
  // c starts at -1 so that a Sign left over from the output would show.
  TBigInt c = N("-1");
  BigMul(N(GetParam().a), N(GetParam().b), c);
  EXPECT_TRUE(Holds(c, GetParam().result)) << GetParam().a << " * " << GetParam().b;
}

// The result is positive exactly when the Signs agree, zeros included. So 0 * -3 gives -0, -0 * -3
// gives 0 and -0 * 0 gives -0. (2^31 - 1)^2 = 2^62 - 2^32 + 1 = 4611686014132420609.
INSTANTIATE_TEST_SUITE_P(
    Cases, BigMulTest,
    ::testing::Values(
        NamedBinaryCase{"BothNegative", "-2", "-3", "6"},
        NamedBinaryCase{"MixedSigns", "2", "-3", "-6"},
        NamedBinaryCase{"ZeroTimesNegative", "0", "-3", "-0"},
        NamedBinaryCase{"NegativeTimesZero", "-3", "0", "-0"},
        NamedBinaryCase{"MinusZeroTimesNegative", "-0", "-3", "0"},
        NamedBinaryCase{"MinusZeroTimesZero", "-0", "0", "-0"},
        NamedBinaryCase{"ZeroTimesThirtyDigits", "0", "123456789012345678901234567890", "0"},
        NamedBinaryCase{"Two31Minus1Squared", kTwo31Minus1, kTwo31Minus1, "4611686014132420609"},
        NamedBinaryCase{"Two31Squared", kTwo31, kTwo31, "4611686018427387904"},
        NamedBinaryCase{"FiveDigitsTimesTwo", "-170141183460469231731687303715884105727", "2",
                        "-340282366920938463463374607431768211454"}),
    kCaseName);

TEST(BigMul, OperandsMayBeOneRecordAndTheOutputAnOperand) {
  TBigInt x = N("-99999999999999999999");
  TBigInt c;
  // Both operands are one record. The result goes to a separate record, and squaring a negative
  // gives a positive result.
  BigMul(x, x, c);
  EXPECT_TRUE(Holds(c, "9999999999999999999800000000000000000001"));
  TBigInt y = N("3");
  // The output overwrites the first operand: -(10^20 - 1) * 3.
  BigMul(x, y, x);
  EXPECT_TRUE(Holds(x, "-299999999999999999997"));
  // The output overwrites the second operand. x now holds the previous product.
  BigMul(x, y, y);
  EXPECT_TRUE(Holds(y, "-899999999999999999991"));
}

TEST(BigSquare, IsPositiveAndExactForFullDigits) {
  struct Case {
    std::string a, result;
  };
  // The result always has Sign 1 here, even for -0. The five-digit case has every digit equal to
  // 2^31 - 1, so it gives the largest possible partial products.
  const std::vector<Case> cases = {
      {"-3", "9"},
      {"0", "0"},
      {"-0", "0"},
      {kTwo31Minus1, "4611686014132420609"},
      // Digits all 2^31 - 1: (2^155 - 1)^2.
      {"45671926166590716193865151022383844364247891967",
       "2085924839766513752338888384931203236916703635022574868318226387751156148912889098403"
       "303129089"},
  };
  for (const Case& c : cases) {
    // b starts at -5 so that the Sign of the result must be written over.
    TBigInt b = N("-5");
    BigSquare(N(c.a), b);
    EXPECT_TRUE(Holds(b, c.result)) << c.a;
  }
  TBigInt self = N("-12345678901234567890");
  // The input and the output are one record, and the square needs more digits than the input.
  BigSquare(self, self);
  EXPECT_TRUE(Holds(self, "152415787532388367501905199875019052100"));
}

// ---------------------------------------------------------------------------------------
// One-word operands
// ---------------------------------------------------------------------------------------

TEST(BigMulSmallInPlace, MultipliesTheMagnitudeAndKeepsTheSign) {
  struct Case {
    std::string a;
    uint32_t m;
    std::string result;
  };
  // Only the magnitude is scaled. A multiplier of 0 gives a zero that keeps the Sign of a, so a
  // negative input gives -0. The multiplier may be as large as 2^32 - 1, beyond one digit.
  const std::vector<Case> cases = {
      {kTwo31Minus1, 2, "4294967294"},
      {"0", 4, "0"},
      {"-0", 27, "-0"},
      {"-5", 3, "-15"},
      {"123456789012345678901234567890", 0, "0"},
      {"-123456789012345678901234567890", 0, "-0"},
      {"-4611686018427387903", 2147483647u, "-9903520309671356178618122241"},
      // Beyond 2^31 - 1 the product is still exact.
      {kTwo31Minus1, 4294967295u, "9223372030412324865"},
      {"4611686018427387903", 2147483648u, "9903520314283042197045510144"},
  };
  for (const Case& c : cases) {
    TBigInt a = N(c.a);
    BigMulSmallInPlace(a, c.m);
    EXPECT_TRUE(Holds(a, c.result)) << c.a << " * " << c.m;
  }
  TBigInt a = N(kTwo31Minus1);
  BigMulSmallInPlace(a, 2);
  // 2 * (2^31 - 1) = 2^32 - 2, which is high digit 1 and low digit 2^31 - 2.
  EXPECT_EQ(a.Limbs, (std::vector<uint32_t>{2, 2147483646, 1}));
}

TEST(BigDivSmall, QuotientKeepsTheSignAndRemainderIsTheLeastResidue) {
  struct Case {
    std::string a;
    uint32_t d;
    std::string quotient;
    uint32_t remainder;
  };
  // The quotient is the magnitude divided toward zero, carrying the Sign of a. The remainder is
  // the least non-negative residue of a. For -7 / 4, |a| / 4 = 1 gives q = -1, and -7 mod 4 = 1
  // gives r = 1. For -3 / 4, q = -0 and r = 1.
  const std::vector<Case> cases = {
      {"7", 4, "1", 3},
      {"-7", 4, "-1", 1},
      {"-8", 4, "-2", 0},
      {"-3", 4, "-0", 1},
      {"0", 4, "0", 0},
      {"-0", 4, "-0", 0},
      {"4611686018427387904", 2, "2305843009213693952", 0},
      {"-18446744073709551614", 4294967295u, "-4294967296", 1},
      {"18446744073709551615", 4294967295u, "4294967297", 0},
      // d = 0: q := a, r := 0
      {"-42", 0, "-42", 0},
  };
  for (const Case& c : cases) {
    // Both outputs start as unrelated values, so each must be fully written.
    TBigInt q = N("99999999999999999999999");
    uint32_t r = 777;
    BigDivSmall(N(c.a), q, c.d, r);
    EXPECT_TRUE(Holds(q, c.quotient)) << c.a << " / " << c.d;
    EXPECT_EQ(r, c.remainder) << c.a << " / " << c.d;

    uint32_t m = 777;
    // BigModSmall must give the same remainder as BigDivSmall.
    BigModSmall(N(c.a), c.d, m);
    EXPECT_EQ(m, c.remainder) << c.a << " mod " << c.d;
  }
}

TEST(BigDivSmall, QuotientMayOverwriteTheDividend) {
  TBigInt a = N("-340282366920938463463374607431768211457");
  uint32_t r = 0;
  // The quotient overwrites the dividend it is read from.
  BigDivSmall(a, a, 10007, r);
  EXPECT_TRUE(Holds(a, "-34004433588581839058996163428776677"));
  // The remainder is the least residue of the negative dividend. Since |a| mod 10007 is 4718, r =
  // 10007 - 4718.
  EXPECT_EQ(r, 10007u - 4718u);
}

TEST(BigAbsInPlace, ClearsTheSignOnly) {
  TBigInt a = N("-0");
  // The magnitude is left as it is and only the Sign becomes 1, so -0 turns into 0.
  BigAbsInPlace(a);
  EXPECT_TRUE(Holds(a, "0"));
  a = N("-4611686018427387904");
  BigAbsInPlace(a);
  EXPECT_TRUE(Holds(a, "4611686018427387904"));
}

// ---------------------------------------------------------------------------------------
// Shifts
// ---------------------------------------------------------------------------------------

struct UnaryCase {
  std::string a, result;
};

TEST(BigShiftRight1, HalvesTheMagnitudeTowardZero) {
  // The magnitude is halved and the Sign kept: -3 gives -1 and -1 gives -0. For 2^32 and 2^62 + 1,
  // a bit moves down across a digit boundary.
  const std::vector<UnaryCase> cases = {
      {"1", "0"},
      {"-1", "-0"},
      {"-3", "-1"},
      {"0", "0"},
      {"-0", "-0"},
      {kTwo31, "1073741824"},
      {"4294967296", kTwo31},
      {"4611686018427387905", "2305843009213693952"},
  };
  for (const UnaryCase& c : cases) {
    TBigInt a = N(c.a);
    BigShiftRight1(a);
    EXPECT_TRUE(Holds(a, c.result)) << c.a;
  }
}

TEST(BigShiftLimbsRight, DropsTheLowestDigit) {
  // Dropping the low digit divides the magnitude by 2^31 toward zero, so 2^31 + 5 gives 1. A
  // single digit becomes a zero that keeps its Sign.
  const std::vector<UnaryCase> cases = {
      {"5", "0"}, {"-5", "-0"}, {"2147483653", "1"}, {"-4611686018427387904", "-2147483648"}};
  for (const UnaryCase& c : cases) {
    TBigInt a = N(c.a);
    BigShiftLimbsRight(a);
    EXPECT_TRUE(Holds(a, c.result)) << c.a;
  }
}

TEST(BigShiftLimbsLeft, AddsALowZeroDigitAndLeavesZeroNormal) {
  // Inserting a zero low digit multiplies by 2^31, so -3 gives -6442450944. Zero stays a one-digit
  // zero with its Sign, which Holds checks.
  const std::vector<UnaryCase> cases = {{"1", kTwo31},
                                        {"-3", "-6442450944"},
                                        {"0", "0"},
                                        {"-0", "-0"},
                                        {kTwo31, "4611686018427387904"}};
  for (const UnaryCase& c : cases) {
    TBigInt a = N(c.a);
    BigShiftLimbsLeft(a);
    EXPECT_TRUE(Holds(a, c.result)) << c.a;
  }
  TBigInt one = N("1");
  BigShiftLimbsLeft(one);
  // 1 becomes {2, 0, 1}: the new low digit is 0 and the old digit moves up.
  EXPECT_EQ(one.Limbs, (std::vector<uint32_t>{2, 0, 1}));
}

// ---------------------------------------------------------------------------------------
// In-place magnitude addition and subtraction
// ---------------------------------------------------------------------------------------

TEST(BigAddInPlace, AddsMagnitudesAndKeepsTheSignOfA) {
  // The Sign of b is ignored, so -5 += 3 gives -8. A longer b must grow a, and 0 += -(2^62 - 1)
  // stays positive.
  const std::vector<BinaryCase> cases = {
      {"-5", "3", "-8"},
      {"5", "-3", "8"},
      {"-0", "0", "-0"},
      {kTwo31Minus1, "1", kTwo31},
      {"4611686018427387903", "1", "4611686018427387904"},
      // A shorter a takes a longer b.
      {"-1", "4611686018427387904", "-4611686018427387905"},
      {"0", "-4611686018427387903", "4611686018427387903"},
  };
  for (const BinaryCase& c : cases) {
    TBigInt a = N(c.a);
    BigAddInPlace(a, N(c.b));
    EXPECT_TRUE(Holds(a, c.result)) << c.a << " += " << c.b;
  }
  TBigInt self = N("-4611686018427387903");
  // Adding a record to itself doubles the magnitude into a third digit.
  BigAddInPlace(self, self);
  EXPECT_TRUE(Holds(self, "-9223372036854775806"));
}

TEST(BigSubInPlace, SubtractsMagnitudesAndKeepsTheSignOfA) {
  // The magnitudes are subtracted and the Sign of a is kept, so an exact cancel gives -0 when a is
  // negative.
  const std::vector<BinaryCase> cases = {
      {"-8", "3", "-5"},
      {"8", "-3", "5"},
      {"5", "5", "0"},
      {"-5", "5", "-0"},
      {kTwo31, "1", kTwo31Minus1},
      {"4611686018427387904", "4611686018427387903", "1"},
      {"4611686018427387904", "0", "4611686018427387904"},
  };
  for (const BinaryCase& c : cases) {
    TBigInt a = N(c.a);
    BigSubInPlace(a, N(c.b));
    EXPECT_TRUE(Holds(a, c.result)) << c.a << " -= " << c.b;
  }
  TBigInt self = N("-4611686018427387903");
  BigSubInPlace(self, self);
  EXPECT_TRUE(Holds(self, "-0"));
  // A zero result is reduced to a single zero digit.
  EXPECT_EQ(self.Limbs, (std::vector<uint32_t>{1, 0}));
}

TEST(BigSubInPlace, LargerSubtrahendLeavesANormalRecordWithoutReadingPastIt) {
  for (const BinaryCase& c : std::vector<BinaryCase>{
           {"3", "5", ""}, {"-3", "4611686018427387904", ""}, {"0", "-1", ""}}) {
    TBigInt a = N(c.a);
    // The Sign is saved first, because only normal form and the unchanged Sign are checked.
    const uint8_t sign = a.Sign;
    BigSubInPlace(a, N(c.b));
    EXPECT_TRUE(BigIsNormalForm(a)) << c.a << " -= " << c.b;
    EXPECT_EQ(a.Sign, sign);
  }
}

}  // namespace
}  // namespace velmorax
