// Randomised comparison of division, modular arithmetic and modular powers with GMP, on
// awkward operands of every sign and size (fixed seeds, so failures reproduce).
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "GmpOracle.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

using testing::FromMpz;
using testing::OperandSource;
using testing::ToMpz;

// Top digits that stress the quotient estimate and the Montgomery radix choice.
constexpr uint32_t kAwkwardTops[] = {1u,          2u,          0x3FFFFFFFu, 0x40000000u,
                                     0x40000001u, 0x7FFFFFFEu, 0x7FFFFFFFu};

// A nonzero divisor from the source, its top digit sometimes replaced by an awkward one.
TBigInt NextDivisor(OperandSource& source, uint32_t maxDigits) {
  TBigInt b;
  do {
    b = source.Next(maxDigits);
  } while (b.Limbs[0] == 1 && b.Limbs[1] == 0);
  std::uniform_int_distribution<int> pick(-3, static_cast<int>(std::size(kAwkwardTops)) - 1);
  const int choice = pick(source.Engine());
  if (choice >= 0) b.Limbs[b.Limbs[0]] = kAwkwardTops[choice];
  return b;
}

// Odd modulus magnitude >= 3 with an awkward top digit, either Sign.
TBigInt NextOddModulus(OperandSource& source, uint32_t maxDigits) {
  TBigInt m;
  do {
    m = NextDivisor(source, maxDigits);
    m.Limbs[1] |= 1u;
  } while (m.Limbs[0] == 1 && m.Limbs[1] < 3);
  return m;
}

// The Euclidean residue: 0 <= r < |m|.
mpz_class EuclideanMod(const mpz_class& a, const mpz_class& m) {
  mpz_class r;
  const mpz_class modulus = abs(m);
  mpz_fdiv_r(r.get_mpz_t(), a.get_mpz_t(), modulus.get_mpz_t());
  return r;
}

::testing::AssertionResult SameRecord(const TBigInt& expected, const TBigInt& actual) {
  if (expected.Sign == actual.Sign && expected.Limbs == actual.Limbs) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "records differ: " << ToMpz(expected) << " (Sign " << int{expected.Sign} << ") vs "
         << ToMpz(actual) << " (Sign " << int{actual.Sign} << ")";
}

// r is in normal form, has Sign 1 and the expected value.
::testing::AssertionResult IsResidue(const mpz_class& expected, const TBigInt& r) {
  if (!BigIsNormalForm(r)) return ::testing::AssertionFailure() << "not in normal form";
  if (r.Sign != 1) return ::testing::AssertionFailure() << "Sign 0";
  if (ToMpz(r) != expected) {
    return ::testing::AssertionFailure() << ToMpz(r) << " instead of " << expected;
  }
  return ::testing::AssertionSuccess();
}

// q is in normal form with the expected value and Sign.
::testing::AssertionResult IsQuotient(const mpz_class& expected, uint8_t sign, const TBigInt& q) {
  if (!BigIsNormalForm(q)) return ::testing::AssertionFailure() << "not in normal form";
  if (ToMpz(q) != expected || q.Sign != sign) {
    return ::testing::AssertionFailure() << ToMpz(q) << " (Sign " << int{q.Sign} << ") instead of "
                                         << expected << " (Sign " << int{sign} << ")";
  }
  return ::testing::AssertionSuccess();
}

TEST(BigModularDifferential, DivModMatchesEuclideanDivisionForAllSignsAndSizes) {
  OperandSource source(20240611);
  for (int round = 0; round < 4000; ++round) {
    const TBigInt a = source.Next(80);
    const TBigInt b = NextDivisor(source, round % 4 == 0 ? 3 : 40);
    const TBigInt aBefore = a;
    const TBigInt bBefore = b;
    const mpz_class za = ToMpz(a);
    const mpz_class zb = ToMpz(b);
    const mpz_class expectedR = EuclideanMod(za, zb);
    const mpz_class expectedQ = (za - expectedR) / zb;
    const uint8_t expectedQSign = a.Sign == b.Sign ? 1 : 0;

    TBigInt q;
    TBigInt r;
    BigDivMod(a, b, q, r);
    EXPECT_TRUE(IsQuotient(expectedQ, expectedQSign, q)) << za << " div " << zb;
    EXPECT_TRUE(IsResidue(expectedR, r)) << za << " mod " << zb;

    TBigInt q2;
    BigDiv(a, b, q2);
    EXPECT_TRUE(SameRecord(q, q2)) << za << " div " << zb;
    TBigInt r2;
    BigMod(a, b, r2);
    EXPECT_TRUE(SameRecord(r, r2)) << za << " mod " << zb;

    EXPECT_TRUE(SameRecord(aBefore, a));
    EXPECT_TRUE(SameRecord(bBefore, b));
  }
}

TEST(BigModularDifferential, ModularSumProductAndSquareMatchGmp) {
  OperandSource source(77001);
  for (int round = 0; round < 4000; ++round) {
    const TBigInt a = source.Next(30);
    const TBigInt b = source.Next(30);
    const TBigInt m = NextDivisor(source, round % 3 == 0 ? 3 : 20);
    const mpz_class za = ToMpz(a);
    const mpz_class zb = ToMpz(b);
    const mpz_class zm = ToMpz(m);
    TBigInt r;
    BigAddMod(a, b, m, r);
    EXPECT_TRUE(IsResidue(EuclideanMod(za + zb, zm), r)) << za << " + " << zb << " mod " << zm;
    BigMulMod(a, b, m, r);
    EXPECT_TRUE(IsResidue(EuclideanMod(za * zb, zm), r)) << za << " * " << zb << " mod " << zm;
    BigSquareMod(a, m, r);
    EXPECT_TRUE(IsResidue(EuclideanMod(za * za, zm), r)) << za << "^2 mod " << zm;
  }
}

// Moduli at the boundaries of the 64-bit words the word kernels run on, and of the 31-bit
// digits of the records: top word 1 or all ones, powers of two and their neighbours, at 1 to
// 33 words; and 1, 2, 3.
std::vector<mpz_class> WordBoundaryModuli(gmp_randclass& random) {
  std::vector<mpz_class> moduli;
  for (const unsigned words : {1u, 2u, 3u, 4u, 8u, 9u, 16u, 17u, 33u}) {
    const mpz_class low = mpz_class(1) << (64 * (words - 1));
    const mpz_class full = mpz_class(1) << (64 * words);
    moduli.push_back(low + random.get_z_range(low));            // top word 1
    moduli.push_back(full - 1 - random.get_z_range(low));       // top word all ones
    moduli.push_back(full - 1);                                 // all words all ones
    moduli.push_back(full + 1);                                 // one word more, top word 1
    moduli.push_back(full / 2 + random.get_z_range(full / 2));  // random, top bit set
    if (words > 1) moduli.push_back(low);
  }
  for (const unsigned digits : {1u, 2u, 3u, 4u, 5u, 33u}) {
    const mpz_class power = mpz_class(1) << (31 * digits);
    moduli.insert(moduli.end(), {power - 1, power, power + 1});
  }
  moduli.insert(moduli.end(), {1, 2, 3});
  return moduli;
}

// Operands around a modulus: 0 (of either Sign), 1, m - 1, m, m + 1, negative ones,
// all-ones words, random values below m and values far above it.
std::vector<TBigInt> OperandsAround(const mpz_class& modulus, gmp_randclass& random) {
  const mpz_class allOnes =
      (mpz_class(1) << (64 * ((mpz_sizeinbase(modulus.get_mpz_t(), 2) + 63) / 64))) - 1;
  const mpz_class below = random.get_z_range(modulus);
  return {FromMpz(0),
          FromMpz(0, true),
          FromMpz(1),
          FromMpz(-1),
          FromMpz(modulus - 1),
          FromMpz(1 - modulus),
          FromMpz(modulus),
          FromMpz(modulus + 1),
          FromMpz(allOnes),
          FromMpz(-allOnes),
          FromMpz(modulus * modulus + 5),
          FromMpz(below),
          FromMpz(-below),
          FromMpz(random.get_z_bits(3 * mpz_sizeinbase(modulus.get_mpz_t(), 2)))};
}

TEST(BigModularDifferential, ProductsSquaresAndRemaindersMatchGmpAtWordBoundaries) {
  gmp_randclass random(gmp_randinit_mt);
  random.seed(61216);
  int round = 0;
  for (const mpz_class& modulus : WordBoundaryModuli(random)) {
    const std::vector<TBigInt> operands = OperandsAround(modulus, random);
    // Both signs of the modulus: the residue is taken modulo its magnitude.
    const TBigInt m = FromMpz(++round % 2 == 0 ? modulus : mpz_class(-modulus));
    for (const TBigInt& a : operands) {
      const mpz_class za = ToMpz(a);
      TBigInt r;
      BigSquareMod(a, m, r);
      EXPECT_TRUE(IsResidue(EuclideanMod(za * za, modulus), r)) << za << "^2 mod " << modulus;
      BigMod(a, m, r);
      EXPECT_TRUE(IsResidue(EuclideanMod(za, modulus), r)) << za << " mod " << modulus;
      for (const TBigInt& b : operands) {
        const mpz_class zb = ToMpz(b);
        BigMulMod(a, b, m, r);
        EXPECT_TRUE(IsResidue(EuclideanMod(za * zb, modulus), r))
            << za << " * " << zb << " mod " << modulus;
      }
    }
  }
}

// The record BigGcd promises: a copy of the operand that ends the first step (the equal
// one, the nonzero one, or the smaller one when it divides the larger), else the positive
// gcd.
TBigInt ExpectedGcdRecord(const TBigInt& a, const TBigInt& b) {
  const mpz_class x = abs(ToMpz(a));
  const mpz_class y = abs(ToMpz(b));
  if (x == y) return a;
  const TBigInt& larger = x > y ? a : b;
  const TBigInt& smaller = x > y ? b : a;
  const mpz_class small = abs(ToMpz(smaller));
  if (small == 0) return larger;
  if (abs(ToMpz(larger)) % small == 0) return smaller;
  return FromMpz(gcd(x, y));
}

// Quotients, exact products, gcds, inverses and Jacobi symbols across the word and digit
// boundaries, in both operand orders and with the outputs written over the inputs.
TEST(BigModularDifferential,
     QuotientsProductsGcdsInversesAndJacobiSymbolsMatchGmpAtWordBoundaries) {
  gmp_randclass random(gmp_randinit_mt);
  random.seed(71216);
  const TBigInt sentinel = FromMpz(mpz_class(-987654321));
  int round = 0;
  for (const mpz_class& modulus : WordBoundaryModuli(random)) {
    const TBigInt m = FromMpz(++round % 2 == 0 ? modulus : mpz_class(-modulus));
    const TBigInt positive = FromMpz(modulus);
    for (const TBigInt& a : OperandsAround(modulus, random)) {
      const mpz_class za = ToMpz(a);
      for (const auto& [x, y] : {std::pair{a, m}, std::pair{m, a}}) {
        const mpz_class zx = ToMpz(x);
        const mpz_class zy = ToMpz(y);
        if (zy != 0) {
          const mpz_class rest = EuclideanMod(zx, zy);
          const uint8_t sign = x.Sign == y.Sign ? 1 : 0;
          TBigInt q = x;  // q over the dividend, r over the divisor
          TBigInt r = y;
          BigDivMod(q, r, q, r);
          EXPECT_TRUE(IsQuotient((zx - rest) / zy, sign, q)) << zx << " div " << zy;
          EXPECT_TRUE(IsResidue(rest, r)) << zx << " mod " << zy;
          TBigInt divisor = y;
          BigDiv(x, divisor, divisor);
          EXPECT_TRUE(SameRecord(q, divisor)) << zx << " div " << zy << " over the divisor";
        }
        TBigInt product = x;
        BigMul(product, y, product);
        EXPECT_TRUE(IsQuotient(zx * zy, x.Sign == y.Sign ? 1 : 0, product)) << zx << " * " << zy;
        TBigInt g = y;
        BigGcd(x, g, g);
        EXPECT_TRUE(SameRecord(ExpectedGcdRecord(x, y), g)) << "gcd(" << zx << ", " << zy << ")";
      }
      TBigInt square = a;
      BigMul(square, square, square);
      EXPECT_TRUE(IsQuotient(za * za, 1, square)) << za << " * itself";
      BigSquare(a, square);
      EXPECT_TRUE(IsQuotient(za * za, 1, square)) << za << " squared";

      mpz_class expected;
      const bool exists =
          modulus >= 2 && mpz_invert(expected.get_mpz_t(), za.get_mpz_t(), modulus.get_mpz_t());
      TBigInt inv = sentinel;
      BigInverseMod(a, positive, inv);
      if (exists) {
        EXPECT_TRUE(IsResidue(expected, inv)) << za << "^-1 mod " << modulus;
        TBigInt over = a;
        BigInverseMod(over, positive, over);
        EXPECT_TRUE(SameRecord(inv, over)) << za << "^-1 mod " << modulus << " over a";
      } else {
        EXPECT_TRUE(SameRecord(sentinel, inv)) << za << "^-1 mod " << modulus;
      }
      TBigInt unchanged = sentinel;
      BigInverseMod(a, m.Sign == 0 ? m : FromMpz(-modulus), unchanged);
      EXPECT_TRUE(SameRecord(sentinel, unchanged)) << "negative modulus " << modulus;

      // The Jacobi symbol: GMP's for odd moduli, 0 for even or negative ones.
      int32_t j = 2;
      BigJacobi(a, positive, j);
      EXPECT_EQ(j, modulus % 2 == 1 ? mpz_jacobi(za.get_mpz_t(), modulus.get_mpz_t()) : 0)
          << "(" << za << " / " << modulus << ")";
      BigJacobi(a, FromMpz(-modulus), j);
      EXPECT_EQ(j, 0) << "(" << za << " / -" << modulus << ")";
    }
  }
}

TEST(BigModularDifferential, GcdMagnitudeMatchesGmp) {
  OperandSource source(31337);
  for (int round = 0; round < 2000; ++round) {
    TBigInt a = source.Next(25);
    TBigInt b = source.Next(25);
    if (round % 3 == 0) {
      // A large common factor makes the Euclidean loop end on something other than 1.
      const TBigInt c = source.Next(6);
      a = FromMpz(ToMpz(a) * ToMpz(c));
      b = FromMpz(ToMpz(b) * ToMpz(c));
    }
    const mpz_class expected = gcd(ToMpz(a), ToMpz(b));
    TBigInt g;
    BigGcd(a, b, g);
    ASSERT_TRUE(BigIsNormalForm(g));
    EXPECT_EQ(abs(ToMpz(g)), expected) << "gcd(" << ToMpz(a) << ", " << ToMpz(b) << ")";
  }
}

TEST(BigModularDifferential, InverseMatchesGmpOrLeavesTheRecordAlone) {
  OperandSource source(4242);
  const TBigInt sentinel = FromMpz(mpz_class(-987654321));
  int inverted = 0;
  for (int round = 0; round < 4000; ++round) {
    const TBigInt a = source.Next(round % 2 == 0 ? 3 : 30);
    TBigInt m = NextDivisor(source, round % 2 == 0 ? 3 : 30);
    m.Sign = 1;
    if (round % 4 == 1) m.Limbs[1] |= 1u;  // odd moduli are coprime to most a
    const mpz_class za = ToMpz(a);
    const mpz_class zm = ToMpz(m);
    TBigInt inv = sentinel;
    BigInverseMod(a, m, inv);
    mpz_class expected;
    const bool exists =
        zm >= 2 && mpz_invert(expected.get_mpz_t(), za.get_mpz_t(), zm.get_mpz_t()) != 0;
    if (exists) {
      ++inverted;
      EXPECT_TRUE(IsResidue(expected, inv)) << za << "^-1 mod " << zm;
    } else {
      EXPECT_TRUE(SameRecord(sentinel, inv)) << za << "^-1 mod " << zm;
    }
  }
  EXPECT_GT(inverted, 1000);
}

TEST(BigModularDifferential, PowModMatchesGmpForOddEvenAndNegativeModuli) {
  OperandSource source(5150);
  for (int round = 0; round < 1000; ++round) {
    const bool small = round % 3 == 0;
    TBigInt m = round % 5 == 4 ? NextDivisor(source, small ? 3 : 12)
                               : NextOddModulus(source, small ? 3 : 40);
    // Bases: negative, larger than m, zero; exponents: zero, negative, up to full size.
    const TBigInt base = source.Next(small ? 6 : 50);
    TBigInt e = source.Next(round % 7 == 0 ? 1 : (small ? 3 : m.Limbs[0]));
    if (m.Limbs[0] > 20 && e.Limbs[0] > 4) e = source.Next(4);  // keeps ASan runs short
    const mpz_class zb = ToMpz(base);
    const mpz_class ze = abs(ToMpz(e));
    const mpz_class zm = abs(ToMpz(m));
    mpz_class expected;
    mpz_powm(expected.get_mpz_t(), zb.get_mpz_t(), ze.get_mpz_t(), zm.get_mpz_t());
    if (EuclideanMod(zb, zm) == 0) expected = 0;  // 0^0 gives 0 as well
    TBigInt r;
    BigPowMod(base, e, m, r);
    EXPECT_TRUE(IsResidue(expected, r)) << zb << "^" << ToMpz(e) << " mod " << ToMpz(m);
  }
}

TEST(BigModularDifferential, PowModWithFullSizeExponentsMatchesGmp) {
  OperandSource source(90210);
  for (int round = 0; round < 60; ++round) {
    const TBigInt m = NextOddModulus(source, 1 + round % 34);
    const TBigInt base = source.Next(40);
    TBigInt e = source.Next(m.Limbs[0]);
    const mpz_class zb = ToMpz(base);
    const mpz_class ze = abs(ToMpz(e));
    const mpz_class zm = abs(ToMpz(m));
    mpz_class expected;
    mpz_powm(expected.get_mpz_t(), zb.get_mpz_t(), ze.get_mpz_t(), zm.get_mpz_t());
    if (EuclideanMod(zb, zm) == 0) expected = 0;
    TBigInt r;
    BigPowMod(base, e, m, r);
    EXPECT_TRUE(IsResidue(expected, r)) << zb << "^" << ze << " mod " << zm;
  }
}

}  // namespace
}  // namespace velmorax
