// The group law and point search: the worked curve over GF(97), differential checks of the
// scalar multiple against an affine model on GMP integers, and inputs outside the usual
// conventions (unreduced coordinates, moduli that are not prime, empty records).
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "GmpCurve.h"
#include "GmpOracle.h"
#include "velmorax/BigInt.h"
#include "velmorax/EcCurve.h"

namespace velmorax {
namespace {

using testing::FromGmpPoint;
using testing::FromMpz;
using testing::GmpAdd;
using testing::GmpFinitePoint;
using testing::GmpMultiply;
using testing::GmpPoint;
using testing::ToGmpPoint;
using testing::ToMpz;

TECPoint Finite(int64_t x, int64_t y) {
  TECPoint P;
  P.X = FromMpz(mpz_class(static_cast<long>(x)));
  P.Y = FromMpz(mpz_class(static_cast<long>(y)));
  P.Infinity = false;
  return P;
}

TECPoint Infinite() {
  TECPoint P = Finite(0, 0);
  P.Infinity = true;
  return P;
}

// Finite points compare by value; O is (0, 0) with the flag whenever this code creates it.
void ExpectPoint(const TECPoint& actual, const TECPoint& expected) {
  EXPECT_EQ(actual.Infinity, expected.Infinity);
  ASSERT_TRUE(BigIsNormalForm(actual.X));
  ASSERT_TRUE(BigIsNormalForm(actual.Y));
  EXPECT_EQ(ToMpz(actual.X), ToMpz(expected.X));
  EXPECT_EQ(ToMpz(actual.Y), ToMpz(expected.Y));
  EXPECT_EQ(actual.X.Sign, 1);
  EXPECT_EQ(actual.Y.Sign, 1);
}

// y^2 = x^3 + 2x + 3 over GF(97) with P = (3, 6) of order 5.
class SmallCurve : public ::testing::Test {
 protected:
  const TBigInt p = FromMpz(97);
  const TBigInt a = FromMpz(2);
  const TECPoint P = Finite(3, 6);
};

TEST_F(SmallCurve, DoubleAndAddFollowTheWorkedExample) {
  TECPoint twoP, threeP;
  EcPointDouble(P, p, a, twoP);
  ExpectPoint(twoP, Finite(80, 10));
  EcPointAdd(twoP, P, p, a, threeP);
  ExpectPoint(threeP, Finite(80, 87));
}

TEST_F(SmallCurve, MultiplesCycleWithOrderFive) {
  const struct {
    int64_t k;
    TECPoint expected;
  } cases[] = {
      {0, Infinite()},      {1, Finite(3, 6)}, {2, Finite(80, 10)},     {3, Finite(80, 87)},
      {4, Finite(3, 91)},   {5, Infinite()},   {6, Finite(3, 6)},       {7, Finite(80, 10)},
      {-3, Finite(80, 87)}, {10, Infinite()},  {1000001, Finite(3, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    TECPoint R;
    EcPointMultiply(P, p, a, FromMpz(mpz_class(static_cast<long>(c.k))), R);
    ExpectPoint(R, c.expected);
  }
}

TEST_F(SmallCurve, InfinityIsTheNeutralElement) {
  TECPoint R;
  EcPointAdd(P, Finite(3, 91), p, a, R);
  ExpectPoint(R, Infinite());
  EcPointAdd(Infinite(), P, p, a, R);
  ExpectPoint(R, P);
  EcPointAdd(P, Infinite(), p, a, R);
  ExpectPoint(R, P);
  EcPointDouble(Infinite(), p, a, R);
  ExpectPoint(R, Infinite());
}

TEST_F(SmallCurve, PointsOfOrderTwoDoubleToInfinity) {
  for (int64_t x : {30, 68, 96}) {
    SCOPED_TRACE(x);
    TECPoint R;
    EcPointDouble(Finite(x, 0), p, a, R);
    ExpectPoint(R, Infinite());
    // 3T = T for a point of order two: the affine steps reach O and then add T again.
    EcPointMultiply(Finite(x, 0), p, a, FromMpz(3), R);
    ExpectPoint(R, Finite(x, 0));
  }
}

TEST_F(SmallCurve, CopyIsDeepAndFreeKeepsTheFlag) {
  TECPoint copy;
  EcPointCopy(Infinite(), copy);
  EXPECT_TRUE(copy.Infinity);
  EcPointCopy(P, copy);
  EXPECT_FALSE(copy.Infinity);
  ExpectPoint(copy, P);
  copy.X.Limbs[1] = 5;
  EXPECT_EQ(ToMpz(P.X), 3);
  TECPoint released = Infinite();
  EcPointFree(released);
  EXPECT_TRUE(released.X.Limbs.empty());
  EXPECT_TRUE(released.Y.Limbs.empty());
  EXPECT_TRUE(released.Infinity);
}

// Coordinates congruent to the usual ones but not equal to them: the equality tests must
// see through them instead of asking for the inverse of zero.
TEST_F(SmallCurve, UnreducedCoordinatesAreReadModuloP) {
  TECPoint R;
  EcPointAdd(P, Finite(3 + 97, 6 + 2 * 97), p, a, R);
  ExpectPoint(R, Finite(80, 10));  // the same point: a doubling
  EcPointAdd(P, Finite(3 + 97, 91), p, a, R);
  ExpectPoint(R, Infinite());  // its negative
  EcPointAdd(P, Finite(3 - 97, -91), p, a, R);
  ExpectPoint(R, Finite(80, 10));
  EcPointDouble(Finite(30, 97), p, a, R);
  ExpectPoint(R, Infinite());  // y = 0 (mod p)
  EcPointDouble(Finite(3 + 970, 6), p, a, R);
  ExpectPoint(R, Finite(80, 10));
  EcPointMultiply(Finite(3 + 97, 6), p, a, FromMpz(4), R);
  ExpectPoint(R, Finite(3, 91));
  EcPointMultiply(Finite(3 + 97, 6), p, a, FromMpz(5), R);
  ExpectPoint(R, Infinite());
}

TEST(EcPointOutsideConventions, EmptyCoordinatesReadAsZero) {
  const TBigInt p = FromMpz(97);
  const TBigInt a = FromMpz(2);
  TECPoint empty;  // finite, no digits
  TECPoint R;
  EcPointDouble(empty, p, a, R);
  EXPECT_TRUE(BigIsNormalForm(R.X));
  EcPointAdd(empty, Finite(3, 6), p, a, R);
  EXPECT_TRUE(BigIsNormalForm(R.X));
  EcPointMultiply(empty, p, a, FromMpz(12345), R);
  EXPECT_TRUE(BigIsNormalForm(R.X));
  EXPECT_TRUE(BigIsNormalForm(R.Y));
}

// A modulus that is not prime can make a denominator non-invertible; the result must still
// be a well-formed point (the group law itself is meaningless there).
TEST(EcPointOutsideConventions, CompositeAndEvenModuliGiveWellFormedPoints) {
  for (long modulus : {91L, 96L, 1L, 2L, 9L, 10403L}) {
    SCOPED_TRACE(modulus);
    const TBigInt p = FromMpz(modulus);
    const TBigInt a = FromMpz(5);
    for (long k = 0; k < 60; ++k) {
      for (const TECPoint& P : {Finite(3, 7), Finite(13, 13), Finite(7, 0), Finite(12, 1)}) {
        TECPoint R;
        EcPointMultiply(P, p, a, FromMpz(k), R);
        ASSERT_TRUE(BigIsNormalForm(R.X));
        ASSERT_TRUE(BigIsNormalForm(R.Y));
        EcPointAdd(P, Finite(3 + 13, 7), p, a, R);
        ASSERT_TRUE(BigIsNormalForm(R.X));
        EcPointDouble(P, p, a, R);
        ASSERT_TRUE(BigIsNormalForm(R.Y));
      }
    }
  }
}

TEST(EcFindPoint, StartsAboveTheGivenXAndSkipsNothing) {
  // y^2 = x^3 - 35x + 98 over GF(10007), a given as 9972: f(2) = 36.
  const TBigInt p = FromMpz(10007);
  TECPoint Q = Finite(1, 1);
  EcFindPoint(p, FromMpz(9972), FromMpz(98), Q);
  ExpectPoint(Q, Finite(2, 6));

  // Continuing from the found x visits every later x whose value is a nonzero square.
  const mpz_class P = 10007;
  for (int step = 0; step < 50; ++step) {
    const mpz_class previous = ToMpz(Q.X);
    EcFindPoint(p, FromMpz(-35), FromMpz(98), Q);
    const mpz_class x = ToMpz(Q.X);
    for (mpz_class skipped = previous + 1; skipped < x; ++skipped) {
      const mpz_class f = testing::GmpMod(skipped * skipped * skipped - 35 * skipped + 98, P);
      EXPECT_NE(mpz_legendre(f.get_mpz_t(), P.get_mpz_t()), 1) << skipped;
    }
    const mpz_class f = testing::GmpMod(x * x * x - 35 * x + 98, P);
    EXPECT_EQ(mpz_legendre(f.get_mpz_t(), P.get_mpz_t()), 1);
    EXPECT_EQ(testing::GmpMod(ToMpz(Q.Y) * ToMpz(Q.Y) - f, P), 0);
    EXPECT_FALSE(Q.Infinity);
  }
}

TEST(EcFindPoint, PointsOfOrderTwoAreSkipped) {
  // On y^2 = x^3 + 2x + 3 over GF(97) the points (30, 0), (68, 0), (96, 0) have f = 0.
  const TBigInt p = FromMpz(97);
  for (long start : {29L, 67L, 95L}) {
    TECPoint Q = Finite(start, 1);
    EcFindPoint(p, FromMpz(2), FromMpz(3), Q);
    EXPECT_GT(ToMpz(Q.X), start + 1);
    EXPECT_NE(ToMpz(Q.Y), 0);
  }
}

TEST(EcFindPoint, XIsNotReducedAndAnEmptyXCountsAsZero) {
  const TBigInt p = FromMpz(97);
  TECPoint Q = Finite(97 + 2, 0);  // next x tested is 100 = 3 (mod 97)
  EcFindPoint(p, FromMpz(2), FromMpz(3), Q);
  EXPECT_EQ(ToMpz(Q.X), 100);
  TECPoint fresh;
  EcFindPoint(p, FromMpz(2), FromMpz(3), fresh);
  EXPECT_EQ(ToMpz(fresh.X), 1);  // f(1) = 6 = ... a square modulo 97
}

TEST(EcFindPoint, AFieldWithoutSuchPointEndsAtInfinity) {
  // y^2 = x^3 - x over GF(3): every x is a root, so no point has y != 0.
  const TBigInt p = FromMpz(3);
  TECPoint Q = Finite(1, 1);
  EcFindPoint(p, FromMpz(-1), FromMpz(0), Q);
  EXPECT_TRUE(Q.Infinity);
  TECPoint even = Finite(1, 1);
  EcFindPoint(FromMpz(10), FromMpz(1), FromMpz(1), even);
  EXPECT_TRUE(even.Infinity);
}

// A random point of y^2 = x^3 + a*x + b for a prime p = 3 (mod 4), where the root of a
// square f is f^((p+1)/4).
GmpPoint RandomCurvePoint(gmp_randclass& random, const mpz_class& p, const mpz_class& a,
                          mpz_class& b) {
  const mpz_class x = random.get_z_range(p);
  const mpz_class y = random.get_z_range(p);
  b = testing::GmpMod(y * y - x * x * x - a * x, p);
  return GmpFinitePoint(x, y);
}

mpz_class PrimeThreeModFour(gmp_randclass& random, unsigned bits) {
  for (;;) {
    mpz_class candidate = random.get_z_bits(bits);
    mpz_setbit(candidate.get_mpz_t(), bits - 1);
    mpz_nextprime(candidate.get_mpz_t(), candidate.get_mpz_t());
    if (mpz_fdiv_ui(candidate.get_mpz_t(), 4) == 3) return candidate;
  }
}

// The scalar multiple against the model for field sizes on both sides of the word
// boundaries, scalars of every size and multiples of small orders.
TEST(EcPointDifferential, MultiplyAddAndDoubleMatchTheAffineModel) {
  gmp_randclass random(gmp_randinit_mt);
  random.seed(20261215);
  for (unsigned bits : {3u, 14u, 31u, 32u, 33u, 62u, 63u, 64u, 65u, 86u, 160u, 256u, 521u, 1100u}) {
    SCOPED_TRACE(bits);
    const mpz_class p = bits <= 3 ? mpz_class(7) : PrimeThreeModFour(random, bits);
    const int rounds = bits > 300 ? 2 : 16;
    for (int round = 0; round < rounds; ++round) {
      const mpz_class a = random.get_z_range(p) - (round % 3 == 0 ? p : mpz_class(0));
      mpz_class b;
      const GmpPoint P = RandomCurvePoint(random, p, a, b);
      const GmpPoint Q = GmpMultiply(P, random.get_z_bits(8), p, a);
      // Beyond the Montgomery route's 1024 bits the affine steps run; short scalars there.
      const unsigned scalarBits = bits > 1000 ? 40 : bits;
      mpz_class k;
      switch (round % 5) {
        case 0:
          k = random.get_z_bits(scalarBits + 8);
          break;
        case 1:
          k = random.get_z_bits(1 + round);
          break;
        case 2:
          k = -random.get_z_bits(scalarBits);
          break;
        case 3:
          k = bits > 1000 ? mpz_class(65537) : p + 1;
          break;
        default:
          k = random.get_z_bits(scalarBits);
          break;
      }
      SCOPED_TRACE("a = " + a.get_str() + ", P = (" + P.x.get_str() + ", " + P.y.get_str() +
                   "), k = " + k.get_str());
      TECPoint R;
      EcPointMultiply(FromGmpPoint(P), FromMpz(p), FromMpz(a), FromMpz(k), R);
      const GmpPoint expected = GmpMultiply(P, k, p, a);
      ExpectPoint(R, FromGmpPoint(expected));

      EcPointAdd(FromGmpPoint(P), FromGmpPoint(Q), FromMpz(p), FromMpz(a), R);
      ExpectPoint(R, FromGmpPoint(GmpAdd(P, Q, p, a)));
      EcPointDouble(FromGmpPoint(P), FromMpz(p), FromMpz(a), R);
      ExpectPoint(R, FromGmpPoint(GmpAdd(P, P, p, a)));
    }
  }
}

// Scalars around multiples of the point's order make the double-and-add meet O and P's
// negative midway.
TEST_F(SmallCurve, ScalarsAroundMultiplesOfTheOrderMatchTheModel) {
  const GmpPoint model = GmpFinitePoint(3, 6);
  for (long k = 0; k < 400; ++k) {
    SCOPED_TRACE(k);
    TECPoint R;
    EcPointMultiply(P, p, a, FromMpz(k), R);
    ExpectPoint(R, FromGmpPoint(GmpMultiply(model, k, 97, 2)));
  }
}

// The double-and-add of the definition, step by step with our own addition and doubling.
TECPoint StepwiseMultiple(const TECPoint& P, const TBigInt& p, const TBigInt& a,
                          const mpz_class& k) {
  TECPoint R = Infinite();
  const std::string bits = mpz_class(abs(k)).get_str(2);
  for (size_t i = 0; i < bits.size(); ++i) {
    TECPoint next;
    if (bits[i] == '1') {
      EcPointAdd(R, P, p, a, next);
      R = next;
    }
    if (i + 1 < bits.size()) {
      EcPointDouble(R, p, a, next);
      R = next;
    }
  }
  return R;
}

// The group law ignores b, so a point off the curve is simply a point of another curve;
// even where x repeats with another y, the scalar multiple takes the defined steps.
TEST(EcPointDifferential, MultiplyTakesTheDefinedStepsForAnyPoint) {
  gmp_randclass random(gmp_randinit_mt);
  random.seed(7);
  for (long prime : {5L, 7L, 11L, 97L, 10007L, 2147483647L}) {
    SCOPED_TRACE(prime);
    const TBigInt p = FromMpz(prime);
    for (int round = 0; round < 60; ++round) {
      const mpz_class P = prime;
      const TECPoint point =
          FromGmpPoint(GmpFinitePoint(random.get_z_range(P), random.get_z_range(P)));
      const TBigInt a = FromMpz(random.get_z_range(P));
      const mpz_class k = random.get_z_bits(1 + round % 40);
      TECPoint R;
      EcPointMultiply(point, p, a, FromMpz(k), R);
      ExpectPoint(R, StepwiseMultiple(point, p, a, k));
    }
  }
}

}  // namespace
}  // namespace velmorax
