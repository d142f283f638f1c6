// Montgomery building blocks at both radix shapes (the extra-digit radix for a top digit of
// 2^30 or more, a masked top digit below that) and modular powers, checked against GMP.
#include <gmp.h>
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "BigTestHelpers.h"
#include "GmpOracle.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

using testing::ExpectSameRecord;
using testing::FromDecimal;
using testing::FromMpz;
using testing::OperandSource;
using testing::ToMpz;

// The radix parameters of an odd modulus, derived with GMP alone.
struct Radix {
  uint32_t k;
  uint32_t mask;
  mpz_class r;       // 2^L, L the bit length of m
  mpz_class mPrime;  // -m^-1 mod R
};

Radix RadixOf(const mpz_class& m) {
  const TBigInt digits = FromMpz(m);
  Radix radix;
  radix.k = digits.Limbs[0];
  const uint32_t topBits = static_cast<uint32_t>(std::bit_width(digits.Limbs[radix.k]));
  radix.mask = topBits == 31 ? 0x7FFFFFFFu : (1u << topBits) - 1;
  radix.r = mpz_class(1) << mpz_sizeinbase(m.get_mpz_t(), 2);
  mpz_invert(radix.mPrime.get_mpz_t(), m.get_mpz_t(), radix.r.get_mpz_t());
  radix.mPrime = radix.r - radix.mPrime;
  return radix;
}

// m = top * 2^(31*(digits-1)) + a low part; odd.
mpz_class ModulusWithTop(uint32_t top, int digits, std::mt19937& engine) {
  mpz_class m = top;
  std::uniform_int_distribution<uint32_t> digit(0, 0x7FFFFFFF);
  for (int i = 1; i < digits; ++i) m = (m << 31) + digit(engine);
  if (m % 2 == 0) m += 1;
  return m;
}

mpz_class RandomBelow(const mpz_class& bound, gmp_randclass& random) {
  return random.get_z_range(bound);
}

constexpr uint32_t kRadixTops[] = {1u, 0x3FFFFFFFu, 0x40000000u, 0x7FFFFFFFu};

TEST(BigTruncate, CopiesShortValuesAndMasksTheDigitAtK) {
  const TBigInt shortNegative = FromDecimal("-4611686018427387903");  // two digits
  TBigInt r;
  BigTruncate(shortNegative, r, 3, 0x1F);
  ExpectSameRecord(shortNegative, r);

  // Exactly k digits: only the top digit is masked.
  const TBigInt twoDigits = FromMpz((mpz_class(0x5ABCDEF1) << 31) + 0x12345678);
  BigTruncate(twoDigits, r, 2, 0xFF);
  ExpectSameRecord(FromMpz((mpz_class(0xF1) << 31) + 0x12345678), r);

  // Higher digits are dropped, and a masked top digit of zero is stripped.
  const TBigInt fourDigits = FromMpz((mpz_class(7) << 93) + (mpz_class(0x100) << 31) + 9);
  BigTruncate(fourDigits, r, 2, 0xFF);
  ExpectSameRecord(FromDecimal("9"), r);
  BigTruncate(fourDigits, r, 3, 0x7FFFFFFF);
  ExpectSameRecord(FromMpz((mpz_class(0x100) << 31) + 9), r);

  // A long negative value loses its Sign with its top digits.
  BigTruncate(FromMpz(-((mpz_class(1) << 62) + 5)), r, 1, 0x7);
  ExpectSameRecord(FromDecimal("5"), r);

  BigTruncate(twoDigits, r, 0, 0xFF);
  ExpectSameRecord(FromDecimal("0"), r);
}

TEST(BigMulTruncated, KeepsTheLowProductDigitsWithTheSignRule) {
  gmp_randclass random(gmp_randinit_default);
  random.seed(7);
  OperandSource source(99);
  for (int round = 0; round < 500; ++round) {
    const TBigInt a = source.Next(8);
    const TBigInt b = source.Next(8);
    const uint32_t k = 1 + round % 10;
    const uint32_t bits = 1 + round % 31;
    const uint32_t mask = bits == 31 ? 0x7FFFFFFFu : (1u << bits) - 1;
    TBigInt r;
    BigMulTruncated(a, b, r, k, mask);
    ASSERT_TRUE(BigIsNormalForm(r));
    const mpz_class product = abs(ToMpz(a) * ToMpz(b));
    // Digit k is masked only when the product can reach it.
    const bool reachesK = a.Limbs[0] + b.Limbs[0] >= k;
    const mpz_class modulus = reachesK ? mpz_class(mpz_class(1) << (31 * (k - 1) + bits))
                                       : mpz_class(mpz_class(1) << (31 * k));
    EXPECT_EQ(abs(ToMpz(r)), product % modulus);
    EXPECT_EQ(r.Sign, a.Sign == b.Sign ? 1 : 0);
  }
  TBigInt r;
  BigMulTruncated(FromDecimal("0"), FromDecimal("-3"), r, 2, 0xFF);
  ExpectSameRecord(FromMpz(0, true), r);
}

TEST(MontgomeryReduce, MapsRModMToOneAndZeroToZero) {
  std::mt19937 engine(3);
  for (uint32_t top : kRadixTops) {
    for (int digits = 1; digits <= 4; ++digits) {
      const mpz_class m = ModulusWithTop(top, digits, engine);
      if (m == 1) continue;  // R mod 1 is 0
      const Radix radix = RadixOf(m);
      TBigInt r;
      MontgomeryReduce(FromMpz(radix.r % m), FromMpz(m), FromMpz(radix.mPrime), r, radix.k,
                       radix.mask);
      ExpectSameRecord(FromDecimal("1"), r);
      MontgomeryReduce(FromDecimal("0"), FromMpz(m), FromMpz(radix.mPrime), r, radix.k, radix.mask);
      ExpectSameRecord(FromDecimal("0"), r);
    }
  }
}

TEST(MontgomeryReduce, MatchesGmpForEveryTBelowMR) {
  std::mt19937 engine(11);
  gmp_randclass random(gmp_randinit_default);
  random.seed(11);
  for (uint32_t top : kRadixTops) {
    for (int digits = 1; digits <= 6; ++digits) {
      const mpz_class m = ModulusWithTop(top, digits, engine);
      const Radix radix = RadixOf(m);
      mpz_class rInverse;
      mpz_invert(rInverse.get_mpz_t(), radix.r.get_mpz_t(), m.get_mpz_t());
      for (int round = 0; round < 40; ++round) {
        // The top of the range, m*R - 1, is the case that needs the final subtraction.
        const mpz_class t =
            round == 0 ? mpz_class(m * radix.r - 1) : RandomBelow(m * radix.r, random);
        TBigInt r;
        MontgomeryReduce(FromMpz(t), FromMpz(m), FromMpz(radix.mPrime), r, radix.k, radix.mask);
        ASSERT_TRUE(BigIsNormalForm(r));
        EXPECT_EQ(ToMpz(r), mpz_class(t * rInverse % m)) << "m=" << m << " t=" << t;
        EXPECT_EQ(r.Sign, 1);
      }
    }
  }
}

// Outside 0 <= t < m*R the reduction still answers |t| * R^-1 mod m, fully reduced.
TEST(MontgomeryReduce, OversizedOrNegativeTIsReducedByItsMagnitude) {
  std::mt19937 engine(5);
  for (uint32_t top : kRadixTops) {
    const mpz_class m = ModulusWithTop(top, 3, engine);
    const Radix radix = RadixOf(m);
    mpz_class rInverse;
    mpz_invert(rInverse.get_mpz_t(), radix.r.get_mpz_t(), m.get_mpz_t());
    const mpz_class huge = m * radix.r * radix.r * 12345 + 678;
    for (const mpz_class& t : {huge, mpz_class(-huge), mpz_class(-m - 3)}) {
      TBigInt r;
      MontgomeryReduce(FromMpz(t), FromMpz(m), FromMpz(radix.mPrime), r, radix.k, radix.mask);
      EXPECT_EQ(ToMpz(r), mpz_class(abs(t) * rInverse % m)) << "m=" << m << " t=" << t;
      EXPECT_EQ(r.Sign, 1);
    }
  }
}

// Parameters that belong to no odd modulus (a zero or even m, k = 0, a stray mask) must
// still give a record in normal form, never a fault.
TEST(MontgomeryReduce, MismatchedParametersStillGiveANormalFormValue) {
  const TBigInt t = FromDecimal("-123456789012345678901234567890123");
  const TBigInt m = FromDecimal("4611686018427387904");
  const TBigInt mPrime = FromDecimal("987654321987654321");
  const struct {
    const TBigInt& modulus;
    uint32_t k;
    uint32_t mask;
  } cases[] = {{m, 2, 0x1},
               {m, 0, 0xFF},
               {m, 9, 0xFFFFFFFF},
               {FromMpz(0), 2, 0xFF},
               {FromMpz(0, true), 1, 0x7FFFFFFF},
               {m, 1, 0}};
  for (const auto& c : cases) {
    TBigInt r;
    MontgomeryReduce(t, c.modulus, mPrime, r, c.k, c.mask);
    EXPECT_TRUE(BigIsNormalForm(r)) << "k=" << c.k << " mask=" << c.mask;
  }
  TBigInt r;
  MontgomeryReduce(t, m, mPrime, r, 0, 0xFF);
  ExpectSameRecord(FromDecimal("0"), r);
  BigMulTruncated(t, mPrime, r, 0, 0xFF);
  ExpectSameRecord(FromMpz(0, true), r);
}

TEST(BigPowMod, EdgeCasesOfBaseExponentAndModulus) {
  const struct {
    const char* base;
    const char* e;
    const char* m;
    const char* r;
  } cases[] = {
      {"5", "0", "7", "1"},
      {"-5", "0", "7", "1"},
      {"12", "1", "7", "5"},
      {"3", "-5", "7", "5"},  // only |e| counts: 3^5 = 243
      {"3", "5", "7", "5"},
      {"0", "0", "7", "0"},  // a multiple of m gives 0 for every e, 0^0 included
      {"14", "0", "7", "0"},
      {"-21", "3", "7", "0"},
      {"5", "3", "1", "0"},
      {"5", "0", "1", "0"},
      {"-2", "3", "7", "6"},
      {"2", "10", "-7", "2"},  // a negative modulus counts by its magnitude
      {"3", "4", "10", "1"},   // even moduli give the plain power
      {"-3", "3", "16", "5"},
      {"6", "2", "12", "0"},
      {"5", "2", "0", "0"},  // no residues modulo 0
      {"3", "2", "9", "0"},
      {"1073741822", "3", "1073741823", "1073741822"},
      {"2", "2147483646", "2147483647", "1"},
  };
  for (const auto& c : cases) {
    TBigInt r;
    BigPowMod(FromDecimal(c.base), FromDecimal(c.e), FromDecimal(c.m), r);
    SCOPED_TRACE(::testing::Message() << c.base << "^" << c.e << " mod " << c.m);
    EXPECT_TRUE(BigIsNormalForm(r));
    ExpectSameRecord(FromDecimal(c.r), r);
  }
}

// Both radix shapes: top digits 1 and 2^30 - 1 take R = 2^(31*(k-1)+j), top digits 2^30 and
// 2^31 - 1 the extra digit R = 2^(31*k).
TEST(BigPowMod, MatchesGmpForModuliAtTheRadixBoundaries) {
  std::mt19937 engine(17);
  gmp_randclass random(gmp_randinit_default);
  random.seed(17);
  for (uint32_t top : kRadixTops) {
    for (int digits = 1; digits <= 9; digits += 2) {
      const mpz_class m = ModulusWithTop(top, digits, engine);
      for (int round = 0; round < 6; ++round) {
        const mpz_class base = RandomBelow(m * m, random) - m;
        const mpz_class e = RandomBelow(m, random);
        mpz_class expected;
        mpz_powm(expected.get_mpz_t(), base.get_mpz_t(), e.get_mpz_t(), m.get_mpz_t());
        if (base % m == 0) expected = 0;
        TBigInt r;
        BigPowMod(FromMpz(base), FromMpz(e), FromMpz(m), r);
        EXPECT_TRUE(BigIsNormalForm(r));
        EXPECT_EQ(ToMpz(r), expected) << base << "^" << e << " mod " << m;
      }
    }
  }
}

TEST(BigPowMod, ResultMayBeAnyInput) {
  const TBigInt base = FromDecimal("-123456789123456789");
  const TBigInt e = FromDecimal("98765432198765");
  const TBigInt m = FromDecimal("1000000000000000000000007");
  TBigInt expected;
  BigPowMod(base, e, m, expected);
  TBigInt x = base;
  BigPowMod(x, e, m, x);
  ExpectSameRecord(expected, x);
  x = e;
  BigPowMod(base, x, m, x);
  ExpectSameRecord(expected, x);
  x = m;
  BigPowMod(base, e, x, x);
  ExpectSameRecord(expected, x);
}

}  // namespace
}  // namespace velmorax
