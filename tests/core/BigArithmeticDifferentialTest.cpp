// Randomised differential checks of the integer record's text forms and exact arithmetic
// against GMP. Operands come from OperandSource (1 .. 40 digits, boundary digits, both
// Signs, zeros of either Sign) with fixed seeds; each result is checked for its value, its
// Sign (that of a zero included) and its normal form.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "GmpOracle.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

using testing::FromMpz;
using testing::OperandSource;
using testing::ToMpz;

// Iterations per randomised test. The fixed seeds below repeat the same operands on every run, so
// a failure can be reproduced.
constexpr int kCases = 2000;

mpz_class Magnitude(const TBigInt& a) {
  return abs(ToMpz(a));
}

// mpz_cmpabs gives the sign of |a| - |b|. A zero of either Sign compares equal to zero.
int CompareMagnitudes(const TBigInt& a, const TBigInt& b) {
  return mpz_cmpabs(ToMpz(a).get_mpz_t(), ToMpz(b).get_mpz_t());
}

::testing::AssertionResult Matches(const TBigInt& actual, const mpz_class& value, uint8_t sign) {
  if (!BigIsNormalForm(actual)) return ::testing::AssertionFailure() << "not in normal form";
  if (ToMpz(actual) != value) {
    return ::testing::AssertionFailure()
           << "value " << ToMpz(actual).get_str() << ", expected " << value.get_str();
  }
  if (actual.Sign != sign) {
    return ::testing::AssertionFailure() << "Sign " << int{actual.Sign} << ", expected "
                                         << int{sign} << " for " << value.get_str();
  }
  return ::testing::AssertionSuccess();
}

// Prints the Sign before the magnitude, so a zero with Sign 0 shows as -0, which ToMpz alone would
// lose.
std::string Show(const TBigInt& a) {
  return (a.Sign == 0 ? "-" : "+") + Magnitude(a).get_str();
}

// The Sign of a + b: the common Sign, else that of the larger magnitude, else that of a.
uint8_t SumSign(const TBigInt& a, uint8_t aSign, const TBigInt& b, uint8_t bSign) {
  // For -5 + 7 the magnitudes give 5 < 7, so b's Sign (1) wins. For 3 + (-3) they are equal, so
  // a's Sign wins: 3 + (-3) is +0, and -3 + 3 is -0.
  if (aSign == bSign) return aSign;
  const int order = CompareMagnitudes(a, b);
  return order < 0 ? bSign : aSign;
}

uint8_t Flipped(uint8_t sign) {
  return sign == 0 ? 1 : 0;
}

// A second operand that is often related to the first, so that equal magnitudes, zero
// results and long carry and borrow chains come up far more often than at random.
TBigInt Partner(OperandSource& source, const TBigInt& a) {
  std::mt19937& engine = source.Engine();
  switch (std::uniform_int_distribution<int>(0, 5)(engine)) {
    // Cases 0 and 1 each come up one time in six, case 2 one time in six, and the fresh operand in
    // the default three times in six.
    case 0: {
      TBigInt b = a;  // same magnitude, either Sign
      b.Sign = std::bernoulli_distribution(0.5)(engine) ? 1 : 0;
      return b;
    }
    case 1: {
      // A neighbour of |a|. When a is zero and -1 is drawn, m would be -1, so it becomes 1.
      mpz_class m = Magnitude(a) + (std::bernoulli_distribution(0.5)(engine) ? 1 : -1);
      if (m < 0) m = 1;
      TBigInt b = FromMpz(m);
      b.Sign = std::bernoulli_distribution(0.5)(engine) ? 1 : 0;
      return b;
    }
    case 2:
      return source.Next(3);
    default:
      return source.Next();
  }
}

// Forty percent of draws pick a boundary value. The rest are uniform over 32 bits. 0x7FFFFFFF and
// 0x80000000 lie on either side of the largest 31-bit digit.
uint32_t SmallOperand(std::mt19937& engine) {
  static constexpr std::array<uint32_t, 12> kBoundaries = {
      0, 1, 2, 3, 4, 27, 10000, 10007, 0x40000000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
  if (std::bernoulli_distribution(0.4)(engine)) {
    return kBoundaries[std::uniform_int_distribution<size_t>(0, kBoundaries.size() - 1)(engine)];
  }
  return std::uniform_int_distribution<uint32_t>(0, 0xFFFFFFFFu)(engine);
}

// ---------------------------------------------------------------------------------------

TEST(BigDifferential, CompareAbsAgreesWithGmp) {
  OperandSource source(101);
  for (int k = 0; k < kCases; ++k) {
    const TBigInt a = source.Next();
    const TBigInt b = Partner(source, a);
    const int order = CompareMagnitudes(a, b);
    // Turns GMP's signed comparison into the library's three-way TMagnitudeOrder.
    const TMagnitudeOrder expected = order > 0 ? moGreater : order < 0 ? moSmaller : moEqual;
    ASSERT_EQ(BigCompareAbs(a, b), expected) << Show(a) << " vs " << Show(b);
  }
}

TEST(BigDifferential, AddGivesTheSumAndTheSpecifiedSign) {
  OperandSource source(202);
  for (int k = 0; k < kCases; ++k) {
    const TBigInt a = source.Next();
    const TBigInt b = Partner(source, a);
    const mpz_class sum = ToMpz(a) + ToMpz(b);
    const uint8_t sign = SumSign(a, a.Sign, b, b.Sign);
    // c is filled with an unrelated operand first, so leftover contents cannot pass as a result.
    TBigInt c = source.Next();
    BigAdd(a, b, c);
    ASSERT_TRUE(Matches(c, sum, sign)) << Show(a) << " + " << Show(b);

    // Output aliasing a, then b, then both inputs must give the same result. Doubling keeps a's
    // Sign, so -0 + -0 stays -0.
    TBigInt intoA = a;
    BigAdd(intoA, b, intoA);
    ASSERT_TRUE(Matches(intoA, sum, sign)) << "into a: " << Show(a) << " + " << Show(b);
    TBigInt intoB = b;
    BigAdd(a, intoB, intoB);
    ASSERT_TRUE(Matches(intoB, sum, sign)) << "into b: " << Show(a) << " + " << Show(b);
    TBigInt all = a;
    BigAdd(all, all, all);
    ASSERT_TRUE(Matches(all, 2 * ToMpz(a), a.Sign)) << "doubling " << Show(a);
  }
}

TEST(BigDifferential, SubGivesTheDifferenceWithTheSignOfAddingTheNegation) {
  OperandSource source(303);
  for (int k = 0; k < kCases; ++k) {
    const TBigInt a = source.Next();
    const TBigInt b = Partner(source, a);
    const mpz_class difference = ToMpz(a) - ToMpz(b);
    // a - b must carry the Sign that a + (-b) gets, so a - a is a zero with a's Sign.
    const uint8_t sign = SumSign(a, a.Sign, b, Flipped(b.Sign));
    TBigInt c = source.Next();
    BigSub(a, b, c);
    ASSERT_TRUE(Matches(c, difference, sign)) << Show(a) << " - " << Show(b);

    TBigInt intoA = a;
    BigSub(intoA, b, intoA);
    ASSERT_TRUE(Matches(intoA, difference, sign)) << "into a: " << Show(a) << " - " << Show(b);
    TBigInt intoB = b;
    BigSub(a, intoB, intoB);
    ASSERT_TRUE(Matches(intoB, difference, sign)) << "into b: " << Show(a) << " - " << Show(b);
    TBigInt self = a;
    BigSub(self, self, self);
    ASSERT_TRUE(Matches(self, 0, a.Sign)) << Show(a) << " - itself";
  }
}

TEST(BigDifferential, MulGivesTheExactProductWithTheSignRule) {
  OperandSource source(404);
  for (int k = 0; k < kCases; ++k) {
    const TBigInt a = source.Next();
    const TBigInt b = Partner(source, a);
    const mpz_class product = ToMpz(a) * ToMpz(b);
    // The product is positive when the Signs agree. So -0 * 5 must give a zero with Sign 0, and a
    // * a always has Sign 1.
    const uint8_t sign = a.Sign == b.Sign ? 1 : 0;
    TBigInt c = source.Next();
    BigMul(a, b, c);
    ASSERT_TRUE(Matches(c, product, sign)) << Show(a) << " * " << Show(b);
    BigMul(a, a, c);
    ASSERT_TRUE(Matches(c, ToMpz(a) * ToMpz(a), 1)) << Show(a) << " * itself";
    TBigInt intoA = a;
    BigMul(intoA, b, intoA);
    ASSERT_TRUE(Matches(intoA, product, sign)) << "into a: " << Show(a) << " * " << Show(b);
  }
}

TEST(BigDifferential, SquareGivesTheExactPositiveSquare) {
  OperandSource source(454);
  for (int k = 0; k < kCases; ++k) {
    const TBigInt a = source.Next();
    TBigInt square = source.Next();
    // The square is positive even for a zero with Sign 0.
    BigSquare(a, square);
    ASSERT_TRUE(Matches(square, ToMpz(a) * ToMpz(a), 1)) << Show(a) << " squared";
    TBigInt self = a;
    BigSquare(self, self);
    ASSERT_TRUE(Matches(self, ToMpz(a) * ToMpz(a), 1)) << Show(a) << " squared in place";
  }
}

// Long operands take the divide-and-conquer product paths, balanced and unbalanced. Digits
// that are nearly all 2^31 - 1 drive carries through the recombined partial products.
TBigInt MostlyFullDigits(std::mt19937& engine, uint32_t maxDigits) {
  const uint32_t n = std::uniform_int_distribution<uint32_t>(1, maxDigits)(engine);
  TBigInt a;
  // Slot 0 holds the digit count n, followed by n digits. Every digit is at least 1, so the top
  // digit is never zero.
  a.Limbs.assign(n + 1, 0x7FFFFFFFu);
  a.Limbs[0] = n;
  for (uint32_t i = 1; i <= n; ++i) {
    // About one digit in ten is replaced by a random nonzero one. This varies the operands without
    // breaking the long carry chains.
    if (std::uniform_int_distribution<int>(0, 9)(engine) == 0) {
      a.Limbs[i] = std::uniform_int_distribution<uint32_t>(1, 0x7FFFFFFFu)(engine);
    }
  }
  a.Sign = std::bernoulli_distribution(0.5)(engine) ? 1 : 0;
  return a;
}

TEST(BigDifferential, LongProductsAndSquaresAreExact) {
  OperandSource source(464);
  std::mt19937& engine = source.Engine();
  for (int k = 0; k < 200; ++k) {
    const bool full = k % 2 == 0;
    // Even cases use nearly full digits, odd cases random operands, each up to 300 digits. The
    // messages print the digit counts from slot 0.
    const TBigInt a = full ? MostlyFullDigits(engine, 300) : source.Next(300);
    const TBigInt b = full ? MostlyFullDigits(engine, 300) : source.Next(300);
    TBigInt c;
    BigMul(a, b, c);
    ASSERT_TRUE(Matches(c, ToMpz(a) * ToMpz(b), a.Sign == b.Sign ? 1 : 0))
        << a.Limbs[0] << " by " << b.Limbs[0] << " digits";
    BigSquare(a, c);
    ASSERT_TRUE(Matches(c, ToMpz(a) * ToMpz(a), 1)) << a.Limbs[0] << " digits squared";
  }
}

TEST(BigDifferential, MulSmallInPlaceMultipliesTheMagnitude) {
  OperandSource source(505);
  for (int k = 0; k < kCases; ++k) {
    const TBigInt a = source.Next();
    const uint32_t m = SmallOperand(source.Engine());
    TBigInt x = a;
    // The Sign is kept even when m is 0, so the product is a zero with a's Sign.
    BigMulSmallInPlace(x, m);
    const mpz_class expected = ToMpz(a) * mpz_class(static_cast<unsigned long>(m));
    ASSERT_TRUE(Matches(x, expected, a.Sign)) << Show(a) << " * " << m;
  }
}

TEST(BigDifferential, DivSmallModSmallAndDivSmallInPlaceAgreeWithGmp) {
  OperandSource source(606);
  for (int k = 0; k < kCases; ++k) {
    const TBigInt a = source.Next();
    uint32_t d = SmallOperand(source.Engine());
    // A zero divisor is replaced by 1, since division by zero is not under test.
    if (d == 0) d = 1;
    const mpz_class divisor(static_cast<unsigned long>(d));
    const mpz_class magnitudeQuotient = Magnitude(a) / divisor;
    // The quotient truncates toward zero. For -7 div 3 it is -2, while the floor residue is 2 and
    // the magnitude remainder is 1.
    const mpz_class quotient = a.Sign == 0 ? mpz_class(-magnitudeQuotient) : magnitudeQuotient;
    mpz_class residue;
    // BigDivSmall and BigModSmall must return the floor residue in [0, d). With d positive,
    // mpz_fdiv_r gives that residue.
    mpz_fdiv_r(residue.get_mpz_t(), ToMpz(a).get_mpz_t(), divisor.get_mpz_t());
    const auto expectedResidue = static_cast<uint32_t>(residue.get_ui());

    TBigInt q = source.Next();
    uint32_t r = 0;
    BigDivSmall(a, q, d, r);
    ASSERT_TRUE(Matches(q, quotient, a.Sign)) << Show(a) << " div " << d;
    ASSERT_EQ(r, expectedResidue) << Show(a) << " div " << d;

    TBigInt inPlace = a;
    BigDivSmall(inPlace, inPlace, d, r);
    ASSERT_TRUE(Matches(inPlace, quotient, a.Sign)) << "q = a: " << Show(a) << " div " << d;
    ASSERT_EQ(r, expectedResidue) << "q = a: " << Show(a) << " div " << d;

    BigModSmall(a, d, r);
    ASSERT_EQ(r, expectedResidue) << Show(a) << " mod " << d;

    TBigInt x = a;
    BigDivSmallInPlace(x, d, r);
    ASSERT_TRUE(Matches(x, quotient, a.Sign)) << Show(a) << " div in place " << d;
    const mpz_class magnitudeRemainder = Magnitude(a) % divisor;
    // The in-place division returns the remainder of the magnitude instead: 1 for -7 and 3.
    ASSERT_EQ(r, static_cast<uint32_t>(magnitudeRemainder.get_ui())) << Show(a) << " / " << d;
  }
}

TEST(BigDifferential, ShiftsActOnTheMagnitudeAndKeepTheSign) {
  OperandSource source(707);
  for (int k = 0; k < kCases; ++k) {
    const TBigInt a = source.Next();
    const mpz_class m = Magnitude(a);
    const auto signed_ = [&a](const mpz_class& magnitude) {
      return a.Sign == 0 ? mpz_class(-magnitude) : magnitude;
    };
    TBigInt x = a;
    BigShiftRight1(x);
    ASSERT_TRUE(Matches(x, signed_(m >> 1), a.Sign)) << Show(a) << " >> 1";
    x = a;
    BigShiftLimbsRight(x);
    // One digit shift moves by 31 bits in either direction. All shifts act on the magnitude and
    // keep the Sign, so -1 >> 1 gives a zero with Sign 0.
    ASSERT_TRUE(Matches(x, signed_(m >> 31), a.Sign)) << Show(a) << " >> 31";
    x = a;
    BigShiftLimbsLeft(x);
    ASSERT_TRUE(Matches(x, signed_(m << 31), a.Sign)) << Show(a) << " << 31";
  }
}

TEST(BigDifferential, InPlaceAddAndSubActOnMagnitudes) {
  OperandSource source(808);
  for (int k = 0; k < kCases; ++k) {
    const TBigInt a = source.Next();
    const TBigInt b = Partner(source, a);
    const auto signed_ = [&a](const mpz_class& magnitude) {
      return a.Sign == 0 ? mpz_class(-magnitude) : magnitude;
    };
    TBigInt x = a;
    // Adds magnitudes whatever b's Sign is, and keeps a's Sign.
    BigAddInPlace(x, b);
    ASSERT_TRUE(Matches(x, signed_(Magnitude(a) + Magnitude(b)), a.Sign))
        << Show(a) << " += " << Show(b);
    x = a;
    BigAddInPlace(x, x);
    ASSERT_TRUE(Matches(x, signed_(2 * Magnitude(a)), a.Sign)) << Show(a) << " doubled";

    // |a| >= |b|: subtract the smaller magnitude from the larger, keeping a's Sign.
    TBigInt larger = CompareMagnitudes(a, b) >= 0 ? a : b;
    const TBigInt& smaller = CompareMagnitudes(a, b) >= 0 ? b : a;
    const mpz_class difference = Magnitude(larger) - Magnitude(smaller);
    const uint8_t sign = larger.Sign;
    BigSubInPlace(larger, smaller);
    ASSERT_TRUE(Matches(larger, sign == 0 ? mpz_class(-difference) : difference, sign))
        << Show(a) << " -= " << Show(b);
    x = a;
    BigSubInPlace(x, x);
    // Subtracting a value from itself leaves a zero that keeps a's Sign.
    ASSERT_TRUE(Matches(x, 0, a.Sign)) << Show(a) << " minus itself";
  }
}

// ---------------------------------------------------------------------------------------
// Text forms
// ---------------------------------------------------------------------------------------

TEST(BigDifferential, DecimalTextRoundTrips) {
  OperandSource source(909);
  for (int k = 0; k < kCases; ++k) {
    const TBigInt a = source.Next();
    const mpz_class value = ToMpz(a);
    // A negative Sign prints a '-' even on zero, so "-0" must read back as a zero with Sign 0.
    const std::string expected = (a.Sign == 0 ? "-" : "") + Magnitude(a).get_str();
    std::string text;
    BigToDecimalString(a, text);
    ASSERT_EQ(text, expected);
    TBigInt back = source.Next();
    DecimalStringToBig(text, back);
    ASSERT_TRUE(Matches(back, value, a.Sign)) << text;
  }
}

// Texts as the reader meets them: leading junk, a '-', leading zeros, then digits.
TEST(BigDifferential, DecimalReadingSkipsJunkSignAndZeros) {
  std::mt19937 engine(1010);
  const std::string junk = " +xA\t#";
  for (int k = 0; k < kCases; ++k) {
    std::string text;
    const int junkLength = std::uniform_int_distribution<int>(0, 3)(engine);
    for (int i = 0; i < junkLength; ++i) {
      text += junk[std::uniform_int_distribution<size_t>(0, junk.size() - 1)(engine)];
    }
    const bool negative = std::bernoulli_distribution(0.5)(engine);
    if (negative) text += '-';
    text += std::string(std::uniform_int_distribution<size_t>(0, 6)(engine), '0');
    const size_t digitCount = std::uniform_int_distribution<size_t>(0, 400)(engine);
    std::string digits;
    for (size_t i = 0; i < digitCount; ++i) {
      digits += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(engine));
    }
    // The junk holds no '0', so this find sees only the leading zeros. A text with no zeros and no
    // digits gets "0", so it always holds at least one digit.
    if (digits.empty() && text.find('0') == std::string::npos) digits = "0";
    text += digits;

    // The value comes from the digits alone, because leading zeros and junk do not change it.
    const mpz_class magnitude(digits.empty() ? std::string("0") : digits, 10);
    TBigInt a;
    DecimalStringToBig(text, a);
    ASSERT_TRUE(Matches(a, negative ? mpz_class(-magnitude) : magnitude, negative ? 0 : 1))
        << '"' << text << '"';
  }
}

// The binary form carries only the magnitude. Reading it back with three leading zeros must give
// that magnitude with Sign 1.
TEST(BigDifferential, BinaryTextRoundTrips) {
  OperandSource source(1111);
  for (int k = 0; k < kCases; ++k) {
    const TBigInt a = source.Next();
    const mpz_class magnitude = Magnitude(a);
    std::string text;
    BigToBinaryString(a, text);
    ASSERT_EQ(text, magnitude.get_str(2));
    TBigInt back = source.Next();
    BinaryStringToBig("000" + text, back);
    ASSERT_TRUE(Matches(back, magnitude, 1)) << text;
  }
}

}  // namespace
}  // namespace velmorax
