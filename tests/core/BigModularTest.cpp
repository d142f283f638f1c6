// Modular sum, product and square, the gcd's sign rule, and the modular inverse with the
// cases where it must leave its result record alone.
#include <gtest/gtest.h>

#include "BigTestHelpers.h"
#include "GmpOracle.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

using testing::ExpectSameRecord;
using testing::FromDecimal;
using testing::FromMpz;
using testing::ToMpz;

// A residue must be in normal form and carry Sign 1, so a zero residue with the negative Sign
// fails here even though its value matches.
void ExpectResidue(const char* expected, const TBigInt& r) {
  EXPECT_TRUE(BigIsNormalForm(r));
  EXPECT_EQ(ToMpz(r), mpz_class(expected));
  EXPECT_EQ(r.Sign, 1);
}

// Each row gives the expected sum, product and square of a. A negative a, b or m counts by its
// magnitude and the result lands in 0 .. |m|-1. For example, -5 + 4 = -1 gives 6 mod 7, -5 * 4 =
// -20 gives -20 + 21 = 1, and 5 + 4 with m = -7 gives 2.
TEST(BigModularForms, ReduceUnreducedOperandsOfAnySignIntoTheNonNegativeRange) {
  const struct {
    const char* a;
    const char* b;
    const char* m;
    const char* sum;
    const char* product;
    const char* squareOfA;
  } cases[] = {
      {"5", "4", "7", "2", "6", "4"},
      {"-5", "4", "7", "6", "1", "4"},
      {"-5", "-4", "7", "5", "6", "4"},
      {"5", "-5", "7", "0", "3", "4"},
      {"5", "4", "-7", "2", "6", "4"},
      {"-3", "0", "7", "4", "0", "2"},
      {"123456789012345678901234567890", "-98765432109876543210", "1000000007", "678911565",
       "66760806", "562701352"},
  };
  // One record r takes all three results in turn, so each call must fully overwrite what the
  // previous one left.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << ", " << c.b << " mod " << c.m);
    const TBigInt a = FromDecimal(c.a);
    const TBigInt b = FromDecimal(c.b);
    const TBigInt m = FromDecimal(c.m);
    TBigInt r;
    BigAddMod(a, b, m, r);
    ExpectResidue(c.sum, r);
    BigMulMod(a, b, m, r);
    ExpectResidue(c.product, r);
    BigSquareMod(a, m, r);
    ExpectResidue(c.squareOfA, r);
  }
}

// A zero modulus keeps the exact value, as BigMod does, with the exact operations' signs.
TEST(BigModularForms, ZeroModulusKeepsTheExactValue) {
  const TBigInt zero = FromDecimal("0");
  const TBigInt five = FromDecimal("5");
  const TBigInt minusFive = FromDecimal("-5");
  const TBigInt minusZero = FromMpz(0, true);
  TBigInt r;
  // Both sums are zero but come back with different Signs, and ExpectSameRecord compares the Sign
  // too, so the order of the operands is visible.
  BigAddMod(five, minusFive, zero, r);
  ExpectSameRecord(FromMpz(0, false), r);
  BigAddMod(minusFive, five, zero, r);
  ExpectSameRecord(FromMpz(0, true), r);
  BigAddMod(minusFive, FromDecimal("2"), zero, r);
  ExpectSameRecord(FromDecimal("-3"), r);
  BigMulMod(zero, minusFive, zero, r);
  ExpectSameRecord(FromMpz(0, true), r);
  // A negative-zero modulus behaves like zero: the exact product -15 comes back.
  BigMulMod(minusFive, FromDecimal("3"), minusZero, r);
  ExpectSameRecord(FromDecimal("-15"), r);
  BigSquareMod(minusFive, zero, r);
  ExpectSameRecord(FromDecimal("25"), r);
}

TEST(BigModularForms, ResultMayShareARecordWithAnOperand) {
  const TBigInt a = FromDecimal("-98765432109876543210");
  const TBigInt b = FromDecimal("12345678901234567890123");
  const TBigInt m = FromDecimal("4294967311");
  TBigInt sum;
  TBigInt product;
  TBigInt square;
  // The reference results go into separate records first; each aliased call below must reproduce
  // them exactly.
  BigAddMod(a, b, m, sum);
  BigMulMod(a, b, m, product);
  BigSquareMod(a, m, square);

  TBigInt x = a;
  BigAddMod(x, b, m, x);
  ExpectSameRecord(sum, x);
  x = b;
  BigMulMod(a, x, m, x);
  ExpectSameRecord(product, x);
  x = m;
  // The modulus itself is the result record here, so the modulus must not be read after the result
  // is written.
  BigMulMod(a, b, x, x);
  ExpectSameRecord(product, x);
  x = a;
  // Passing both operands and the result as one record must give the same value as BigSquareMod.
  BigMulMod(x, x, m, x);
  ExpectSameRecord(square, x);
  x = a;
  BigSquareMod(x, m, x);
  ExpectSameRecord(square, x);
}

TEST(BigGcd, SignFollowsTheOperandThatEndsTheFirstStep) {
  const struct {
    const char* a;
    const char* b;
    const char* g;
  } cases[] = {
      {"6", "-3", "-3"},  // the smaller divides the larger: a copy of the smaller
      {"-4", "6", "2"},   // the loop runs on: positive
      {"0", "5", "5"},    // the smaller is zero: a copy of the larger
      {"0", "-5", "-5"},
      {"-5", "5", "-5"},  // equal magnitudes: a copy of a
      {"5", "-5", "5"},
      {"-12", "18", "6"},
      {"-12", "-8", "4"},
      {"-9", "3", "3"},
      {"1", "-4294967296", "1"},
      {"-4294967296", "1", "1"},
      {"-36893488147419103232", "-18446744073709551616", "-18446744073709551616"},
      {"0", "0", "0"},
  };
  for (const auto& c : cases) {
    TBigInt g;
    BigGcd(FromDecimal(c.a), FromDecimal(c.b), g);
    EXPECT_TRUE(BigIsNormalForm(g));
    SCOPED_TRACE(::testing::Message() << "gcd(" << c.a << ", " << c.b << ")");
    ExpectSameRecord(FromDecimal(c.g), g);
  }
}

TEST(BigGcd, ResultMayBeAnOperand) {
  TBigInt a = FromDecimal("-1071");
  TBigInt b = FromDecimal("462");
  // gcd(-1071, 462): 1071 = 2*462 + 147, 462 = 3*147 + 21, 147 = 7*21. The loop runs, so the
  // result is a positive 21.
  BigGcd(a, b, a);
  ExpectSameRecord(FromDecimal("21"), a);
  // The previous call overwrote a, so it is reset before b is tested as the result.
  a = FromDecimal("-1071");
  BigGcd(a, b, b);
  ExpectSameRecord(FromDecimal("21"), b);
}

TEST(BigInverseMod, GivesTheInverseInOneToMMinusOne) {
  const struct {
    const char* a;
    const char* m;
    const char* inv;
  } cases[] = {
      {"3", "7", "5"},
      {"-3", "7", "2"},
      {"10", "7", "5"},
      {"1", "7", "1"},
      {"1", "2", "1"},
      {"-1", "7", "6"},  // a divisor of m ends Euclid at once: the cofactor's sign matters
      {"-1", "2", "1"},
      {"-8", "7", "6"},
      {"6", "7", "6"},
      {"2", "4294967311", "2147483656"},
      {"-123456789012345678901234567890", "340282366920938463463374607431768211297",
       "95204314310575073595854744826687191522"},
  };
  for (const auto& c : cases) {
    TBigInt inv;
    BigInverseMod(FromDecimal(c.a), FromDecimal(c.m), inv);
    SCOPED_TRACE(::testing::Message() << c.a << "^-1 mod " << c.m);
    ExpectResidue(c.inv, inv);
  }
}

// Callers may keep a value in the result record: without an inverse it must come back as
// it went in, Sign and digit count included.
TEST(BigInverseMod, LeavesTheResultUntouchedWithoutAnInverse) {
  const struct {
    const char* a;
    const char* m;
  } cases[] = {
      {"6", "9"}, {"0", "7"}, {"14", "7"}, {"-21", "7"}, {"5", "1"},
      {"5", "0"}, {"0", "1"}, {"3", "-7"}, {"5", "-1"},  {"4294967296", "18446744073709551616"},
  };
  for (const auto& c : cases) {
    // A negative zero is used as the starting value, so a write of a plain zero would change the
    // record.
    const TBigInt before = FromMpz(0, true);
    TBigInt inv = before;
    BigInverseMod(FromDecimal(c.a), FromDecimal(c.m), inv);
    ExpectSameRecord(before, inv);
    // A multi-digit negative value also catches a change of digit count or Sign, not only of the
    // value.
    TBigInt holding = FromDecimal("-123456789012345678901");
    const TBigInt holdingBefore = holding;
    BigInverseMod(FromDecimal(c.a), FromDecimal(c.m), holding);
    SCOPED_TRACE(::testing::Message() << c.a << " mod " << c.m);
    ExpectSameRecord(holdingBefore, holding);
  }
}

TEST(BigInverseMod, ResultMayBeAnOperand) {
  TBigInt a = FromDecimal("-3");
  const TBigInt m = FromDecimal("7");
  BigInverseMod(a, m, a);
  ExpectSameRecord(FromDecimal("2"), a);
  TBigInt modulus = FromDecimal("7");
  // The modulus record receives the result: 3 * 5 = 15 = 2*7 + 1, so the inverse is 5.
  BigInverseMod(FromDecimal("3"), modulus, modulus);
  ExpectSameRecord(FromDecimal("5"), modulus);
}

}  // namespace
}  // namespace velmorax
