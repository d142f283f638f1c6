// The constant-time path for secret scalars: the masked field against GMP at word boundaries,
// the complete point formulas against the affine group law on every pair of points of small
// odd-order groups, the fixed-window multiple against the variable-time one at many sizes,
// and signatures on that path against a GMP model of ECDSA.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ConstantTimeField.h"
#include "CurveOracle.h"
#include "EcConstantTime.h"
#include "GmpCurve.h"
#include "GmpOracle.h"
#include "velmorax/BigInt.h"
#include "velmorax/ECDSA.h"
#include "velmorax/EcCurve.h"

namespace velmorax {
namespace {

using curve::ConstantTimeCurve;
using curve::ProjectivePoint;
using field::ConstantTimeField;
using field::SecretResidue;
using testing::FromMpz;
using testing::GmpPoint;
using testing::ToMpz;

// Reads a residue back through ToPublicInteger and converts it to GMP, so every check below
// compares plain integers and never the field's internal form.
mpz_class Value(const ConstantTimeField& f, const SecretResidue& x) {
  TBigInt v;
  f.ToPublicInteger(x, v);
  return ToMpz(v);
}

// Draws a value below 2^bits from the Mersenne-twister state; each test seeds that state from its
// parameter, so a rerun repeats the same operands.
mpz_class RandomBits(gmp_randclass& random, uint32_t bits) {
  return random.get_z_bits(bits);
}

// ---------------------------------------------------------------------------------------
// The masked field
// ---------------------------------------------------------------------------------------

class ConstantTimeFieldSizes : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ConstantTimeFieldSizes, AgreesWithGmpOnBoundaryAndRandomOperands) {
  const uint32_t words = GetParam();
  gmp_randclass random(gmp_randinit_mt);
  // The seed depends on the word count, so each size gets its own operand stream.
  random.seed(1000 + words);
  // R = 2^(64 * words) is one past the largest value the words can hold. For words = 1, R - 1 =
  // 2^64 - 1 fills the single word.
  const mpz_class R = mpz_class(1) << (64 * words);
  // A modulus just below R (every word full), one with its top word 1, and a random one.
  for (mpz_class m :
       std::vector<mpz_class>{R - 1, (R >> 64) + 1, RandomBits(random, 64 * words) | 1}) {
    // Only the second modulus can be even here: for words = 1, (R >> 64) + 1 = 2, which becomes 3.
    if (m % 2 == 0) m += 1;
    // Catches a random modulus that came out as 1, which the line above leaves unchanged because 1
    // is odd.
    if (m < 3) m = 3;
    ConstantTimeField f;
    // Every odd modulus of at least 3 that fits in the word count must be accepted; the message
    // prints m if it is not.
    ASSERT_TRUE(f.Initialise(FromMpz(m))) << m.get_str();
    const mpz_class rModM = R % m;
    // m - 1 is the largest residue, where addition and subtraction wrap. m / 2 doubles to m - 1
    // because m is odd. R mod m is the value R reduces to in this field.
    std::vector<mpz_class> operands = {0, 1, m - 1, m - 2, rModM, m / 2};
    for (int i = 0; i < 6; ++i) operands.push_back(RandomBits(random, 64 * words) % m);
    for (const mpz_class& x : operands) {
      SecretResidue xr, yr, r;
      // Checks the round trip first, so a later mismatch points at the arithmetic rather than at
      // loading or reading.
      f.FromSecret(FromMpz(x), xr);
      ASSERT_EQ(Value(f, xr), x);
      for (const mpz_class& y : operands) {
        f.FromSecret(FromMpz(y), yr);
        f.Add(xr, yr, r);
        ASSERT_EQ(Value(f, r), (x + y) % m) << "add " << x << " " << y << " mod " << m;
        f.Subtract(xr, yr, r);
        // x - y may be negative, and mpz_class % keeps the dividend's sign, so the expected value
        // goes through GmpMod.
        ASSERT_EQ(Value(f, r), testing::GmpMod(x - y, m)) << "subtract mod " << m;
        f.Multiply(xr, yr, r);
        ASSERT_EQ(Value(f, r), x * y % m) << "multiply mod " << m;
        // EqualMask answers with a full word of ones for equal residues and zero otherwise, not
        // with a bool.
        ASSERT_EQ(f.EqualMask(xr, yr), x == y ? ~field::SecretWord{0} : 0);
      }
      f.Square(xr, r);
      ASSERT_EQ(Value(f, r), x * x % m) << "square mod " << m;
    }
  }
}

TEST_P(ConstantTimeFieldSizes, ReducesSecretsOfAnyLengthAndReadsTheMagnitude) {
  const uint32_t words = GetParam();
  gmp_randclass random(gmp_randinit_mt);
  random.seed(2000 + words);
  // Builds an odd modulus with bit 64 * words - 4 set and nothing above it, so the top word is
  // only partly used. For words = 1, m lies between 2^60 and 2^61.
  const mpz_class m = RandomBits(random, 64 * words - 3) | 1 | (mpz_class(1) << (64 * words - 4));
  ConstantTimeField f;
  ASSERT_TRUE(f.Initialise(FromMpz(m)));
  for (uint32_t bits :
       {1u, 31u, 62u, 64u * words - 1, 64u * words, 64u * words + 1, 3 * 64u * words + 17}) {
    // Setting the top bit gives v exactly `bits` bits; bits is at least 1, so the shift is
    // defined.
    const mpz_class v = RandomBits(random, bits) | (mpz_class(1) << (bits - 1));
    SecretResidue r;
    f.FromSecret(FromMpz(v), r);
    EXPECT_EQ(Value(f, r), v % m) << bits << " bits";
    // A negative secret reads back as its magnitude reduced mod m, not as -v mod m.
    f.FromSecret(FromMpz(-v), r);
    EXPECT_EQ(Value(f, r), v % m) << "negative, " << bits << " bits";
  }
  SecretResidue r;
  // A TBigInt with no limbs must load as zero.
  f.FromSecret(TBigInt{}, r);
  EXPECT_EQ(Value(f, r), 0) << "empty record";
}

TEST_P(ConstantTimeFieldSizes, PowersAndFermatInversesAgreeWithGmp) {
  const uint32_t words = GetParam();
  gmp_randclass random(gmp_randinit_mt);
  random.seed(3000 + words);
  mpz_class p;
  // The start has bit 64 * words - 2 set, and mpz_nextprime then gives a prime above it, so p
  // fills most of the top word.
  const mpz_class start = RandomBits(random, 64 * words - 1) | (mpz_class(1) << (64 * words - 2));
  mpz_nextprime(p.get_mpz_t(), start.get_mpz_t());
  ConstantTimeField f;
  ASSERT_TRUE(f.Initialise(FromMpz(p)));
  for (const mpz_class& x :
       std::vector<mpz_class>{1, 2, p - 1, RandomBits(random, 64 * words) % p}) {
    SecretResidue xr, r;
    f.FromSecret(FromMpz(x), xr);
    // Exponent 0 must give 1, and p - 2 gives the Fermat inverse. The random 130-bit exponent is
    // longer than p for one and two words.
    for (const mpz_class& e : std::vector<mpz_class>{0, 1, 16, p - 2, RandomBits(random, 130)}) {
      f.PowerPublicExponent(xr, FromMpz(e), r);
      mpz_class expected;
      mpz_powm(expected.get_mpz_t(), x.get_mpz_t(), e.get_mpz_t(), p.get_mpz_t());
      ASSERT_EQ(Value(f, r), expected) << x << "^" << e;
    }
    // A nonzero x must produce the all-ones mask and a value equal to GMP's inverse.
    ASSERT_EQ(f.InvertByFermat(xr, r), ~field::SecretWord{0});
    ASSERT_EQ(Value(f, r), testing::GmpInverse(x, p));
  }
  SecretResidue zero, r;
  f.FromSecret(FromMpz(0), zero);
  // Zero gives a zero mask; the value left in r is not checked.
  EXPECT_EQ(f.InvertByFermat(zero, r), 0u) << "zero has no inverse";
}

// Covers powers of two and the odd counts 9 and 17 above them.
INSTANTIATE_TEST_SUITE_P(Words, ConstantTimeFieldSizes, ::testing::Values(1, 2, 4, 8, 9, 17));

TEST(ConstantTimeField, RefusesModuliItCannotServe) {
  ConstantTimeField f;
  // These are rejected as too small, even or negative.
  for (const char* m : {"0", "1", "2", "100", "-7"}) {
    EXPECT_FALSE(f.Initialise(testing::FromDecimal(m))) << m;
  }
  // Since << binds tighter than |, this is 2^(64 * kMaxSecretWords) + 1, which needs one word more
  // than the maximum.
  EXPECT_FALSE(f.Initialise(FromMpz(mpz_class(1) << (64 * field::kMaxSecretWords) | 1)));
  EXPECT_FALSE(f.Initialise(TBigInt{}));

  // A composite modulus: 2^89 is no inverse of 2 modulo 91 = 7 * 13, and the mask says so.
  ASSERT_TRUE(f.Initialise(FromMpz(91)));
  SecretResidue two, r;
  f.FromSecret(FromMpz(2), two);
  EXPECT_EQ(f.InvertByFermat(two, r), 0u);
}

// ---------------------------------------------------------------------------------------
// Complete formulas against the affine law
// ---------------------------------------------------------------------------------------

// Every point of y^2 = x^3 + ax + b over GF(p), the point at infinity first.
std::vector<testing::SmallPoint> AllPoints(uint64_t p, uint64_t a, uint64_t b) {
  // The first element is value-initialised, which is the form ToSmall also returns for O.
  std::vector<testing::SmallPoint> points(1);
  // Tests every (x, y) pair, at most 131^2 of them for the curves used here.
  for (uint64_t x = 0; x < p; ++x) {
    for (uint64_t y = 0; y < p; ++y) {
      const testing::SmallPoint P{x, y, false};
      if (testing::SmallOnCurve(P, p, a, b)) points.push_back(P);
    }
  }
  return points;
}

// O goes through SetInfinity and a finite point through FromAffine; only X and Y of the affine
// record are set.
ProjectivePoint ToProjective(const ConstantTimeCurve& curve, const testing::SmallPoint& P) {
  ProjectivePoint R;
  if (P.infinity) {
    curve.SetInfinity(R);
  } else {
    TECPoint affine;
    affine.X = FromMpz(mpz_class(static_cast<unsigned long>(P.x)));
    affine.Y = FromMpz(mpz_class(static_cast<unsigned long>(P.y)));
    curve.FromAffine(affine, R);
  }
  return R;
}

// The point R stands for; (0 : 0 : 0), which the formulas give only on exceptional inputs,
// fails the test.
testing::SmallPoint ToSmall(const ConstantTimeCurve& curve, const ProjectivePoint& R) {
  const ConstantTimeField& f = curve.Field();
  SecretResidue x, y;
  // ToAffine returns 0 when the point has no affine form. O must then read as X = 0 with Y
  // nonzero, and the Y check rejects (0 : 0 : 0).
  if (curve.ToAffine(R, x, y) == 0) {
    EXPECT_EQ(Value(f, R.X), 0);
    EXPECT_NE(Value(f, R.Y), 0) << "(0 : 0 : 0) is no point";
    return {};
  }
  // The coordinates are below p, so get_ui holds them exactly.
  return {Value(f, x).get_ui(), Value(f, y).get_ui(), false};
}

bool Same(const testing::SmallPoint& P, const testing::SmallPoint& Q) {
  // Two points at infinity match whatever their stored coordinates are.
  return P.infinity == Q.infinity && (P.infinity || (P.x == Q.x && P.y == Q.y));
}

struct SmallCurve {
  uint64_t p, a, b;
};

TEST(CompleteFormulas, AddAndDoubleMatchTheAffineLawOnOddOrderGroups) {
  // Curves with a = 0, a = p - 3, a general a, and with even orders whose odd part is used.
  // Jacobian doubling is checked on the same points (twice, so that O passes through it).
  for (const SmallCurve& c :
       {SmallCurve{103, 0, 7}, SmallCurve{101, 98, 5}, SmallCurve{109, 17, 23},
        SmallCurve{113, 1, 1}, SmallCurve{131, 129, 9}, SmallCurve{97, 2, 3}}) {
    std::vector<testing::SmallPoint> points = AllPoints(c.p, c.a, c.b);
    // Splits the point count into order * twos with order odd; a count of 100, for example, gives
    // order 25 and twos 4.
    uint64_t order = points.size();
    uint64_t twos = 1;
    while (order % 2 == 0) {
      order /= 2;
      twos *= 2;
    }
    // The odd-order subgroup: 2^v times every point, without repeats.
    std::vector<testing::SmallPoint> group;
    // Multiplying by twos sends every point into the odd-order subgroup and covers all of it. The
    // linear scan drops repeats.
    for (const testing::SmallPoint& P : points) {
      const testing::SmallPoint Q = testing::SmallMultiply(P, twos, c.p, c.a);
      bool seen = false;
      for (const testing::SmallPoint& G : group) seen = seen || Same(G, Q);
      if (!seen) group.push_back(Q);
    }
    // The image must have exactly `order` points, or the split above or the small-curve model
    // disagrees.
    ASSERT_EQ(group.size(), order) << "p = " << c.p;
    // Keeps the last finite point of the subgroup as the curve's base. O itself is in the group as
    // the image of O.
    const testing::SmallPoint* finite = nullptr;
    for (const testing::SmallPoint& P : group) {
      if (!P.infinity) finite = &P;
    }
    ASSERT_NE(finite, nullptr);

    ConstantTimeCurve curve;
    TECPoint base;
    base.X = FromMpz(mpz_class(static_cast<unsigned long>(finite->x)));
    base.Y = FromMpz(mpz_class(static_cast<unsigned long>(finite->y)));
    // Only p, a and the base point are passed; b is not.
    ASSERT_TRUE(curve.Initialise(FromMpz(mpz_class(static_cast<unsigned long>(c.p))),
                                 FromMpz(mpz_class(static_cast<unsigned long>(c.a))), base));
    // Jacobian doubling runs over every point, including those with y = 0, whose double is O.
    for (const testing::SmallPoint& P : points) {  // the whole group: order two included
      curve::JacobianPoint J;
      ProjectivePoint R;
      curve.ToJacobian(ToProjective(curve, P), J);
      // Doubles in place, so the output is the same object as the input.
      curve.DoubleJacobian(J, J);
      curve.ToProjective(J, R);
      ASSERT_TRUE(Same(ToSmall(curve, R), testing::SmallAdd(P, P, c.p, c.a)))
          << "Jacobian 2P, p = " << c.p << ": (" << P.x << ", " << P.y << ")";
    }
    // Add and Double are checked only on the odd-order subgroup. The full point set above serves
    // only the Jacobian doubling.
    for (const testing::SmallPoint& P : group) {
      const ProjectivePoint Pp = ToProjective(curve, P);
      ProjectivePoint R;
      curve.Double(Pp, R);
      ASSERT_TRUE(Same(ToSmall(curve, R), testing::SmallAdd(P, P, c.p, c.a))) << "2P, p = " << c.p;
      curve::JacobianPoint J;
      curve.ToJacobian(Pp, J);
      curve.DoubleJacobian(J, J);
      curve.DoubleJacobian(J, J);
      curve.ToProjective(J, R);
      ASSERT_TRUE(Same(ToSmall(curve, R), testing::SmallMultiply(P, 4, c.p, c.a)))
          << "4P in Jacobian coordinates, p = " << c.p;
      // Every ordered pair is tried, including P = Q, P = -Q and O on either side.
      for (const testing::SmallPoint& Q : group) {
        curve.Add(Pp, ToProjective(curve, Q), R);
        ASSERT_TRUE(Same(ToSmall(curve, R), testing::SmallAdd(P, Q, c.p, c.a)))
            << "p = " << c.p << ": (" << P.x << ", " << P.y << ") + (" << Q.x << ", " << Q.y << ")";
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Fixed-window multiples against the variable-time path
// ---------------------------------------------------------------------------------------

// A random curve through a random point over a random prime of the given size.
struct RandomCurve {
  mpz_class p, a;
  // P is any point, and b is whatever puts P on y^2 = x^3 + ax + b; the multiplication calls take
  // only p and a.
  GmpPoint P;
};

RandomCurve MakeCurve(gmp_randclass& random, uint32_t bits) {
  RandomCurve c;
  // The start has its top bit set, so the prime after it has at least `bits` bits.
  const mpz_class start = RandomBits(random, bits - 1) | (mpz_class(1) << (bits - 1));
  mpz_nextprime(c.p.get_mpz_t(), start.get_mpz_t());
  c.a = RandomBits(random, bits) % c.p;
  // Both coordinates are reduced mod p; the order of the point is not known.
  c.P = testing::GmpFinitePoint(RandomBits(random, bits) % c.p, RandomBits(random, bits) % c.p);
  return c;
}

class SecretMultipleSizes : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SecretMultipleSizes, EqualsTheVariableTimeMultipleOnTheConstantTimePath) {
  const uint32_t bits = GetParam();
  gmp_randclass random(gmp_randinit_mt);
  random.seed(4000 + bits);
  const RandomCurve c = MakeCurve(random, bits);
  // n only bounds the scalar here; a bound of its own size and one a bit shorter than p.
  for (const mpz_class& n : std::vector<mpz_class>{c.p, (c.p >> 3) | 1}) {
    std::vector<mpz_class> scalars = {
        1, 2, 3, 15, 16, 17, n - 1, n / 2, mpz_class(1) << (bits / 2)};
    for (int i = 0; i < 4; ++i) scalars.push_back(RandomBits(random, bits) % n);
    for (const mpz_class& k : scalars) {
      TECPoint expected, viaPath, R;
      EcPointMultiply(testing::FromGmpPoint(c.P), FromMpz(c.p), FromMpz(c.a), FromMpz(k), expected);
      // Below 32 bits a random point may have even order and meet an exceptional pair, or k
      // may be a multiple of its order: those leave the path, and the result must still agree.
      const bool onPath = curve::MultiplySecretScalar(
          testing::FromGmpPoint(c.P), FromMpz(c.p), FromMpz(c.a), FromMpz(n), FromMpz(k), viaPath);
      if (bits >= 32) {
        ASSERT_TRUE(onPath) << "k = " << k;
      }
      if (onPath) {
        EXPECT_EQ(ToMpz(viaPath.X), ToMpz(expected.X)) << "k = " << k;
        EXPECT_EQ(ToMpz(viaPath.Y), ToMpz(expected.Y)) << "k = " << k;
      }
      // With -k, EcPointMultiplySecret must still give kP, Infinity flag included. This flag is
      // compared only here, not on the path branch above.
      EcPointMultiplySecret(testing::FromGmpPoint(c.P), FromMpz(c.p), FromMpz(c.a), FromMpz(n),
                            FromMpz(-k), R);
      EXPECT_EQ(R.Infinity, expected.Infinity) << "-k = " << k;
      EXPECT_EQ(ToMpz(R.X), ToMpz(expected.X)) << "-k = " << k;
      EXPECT_EQ(ToMpz(R.Y), ToMpz(expected.Y)) << "-k = " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bits, SecretMultipleSizes,
                         ::testing::Values(8, 17, 31, 32, 33, 63, 64, 65, 86, 127, 128, 129, 192,
                                           256, 384, 521, 1024));

TEST(SecretMultiple, LeavesInputsOffThePathToTheVariableTimeMultiple) {
  // y^2 = x^3 + 2x + 3 over GF(97), P = (3, 6) of order 5.
  const TECPoint P = testing::FromGmpPoint(testing::GmpFinitePoint(3, 6));
  const TBigInt p = FromMpz(97), a = FromMpz(2), n = FromMpz(5);
  struct Case {
    const char* what;
    TBigInt n, k;
  };
  // None of these inputs may take the path, yet EcPointMultiplySecret must still match
  // EcPointMultiply. With n = 11 and k = 10 below it, 10P = O because P has order 5.
  for (const Case& c : {Case{"k = 0 gives O", n, FromMpz(0)}, Case{"k = n", n, FromMpz(5)},
                        Case{"k above n", n, FromMpz(mpz_class(1) << 100)},
                        Case{"k a multiple of P's order", FromMpz(11), FromMpz(10)}}) {
    TECPoint K;
    EXPECT_FALSE(curve::MultiplySecretScalar(P, p, a, c.n, c.k, K)) << c.what;
    TECPoint expected, R;
    EcPointMultiply(P, p, a, c.k, expected);
    EcPointMultiplySecret(P, p, a, c.n, c.k, R);
    EXPECT_EQ(R.Infinity, expected.Infinity) << c.what;
    EXPECT_EQ(ToMpz(R.X), ToMpz(expected.X)) << c.what;
  }
  TECPoint K;
  // A GmpPoint with no coordinates stands for O as input.
  EXPECT_FALSE(
      curve::MultiplySecretScalar(testing::FromGmpPoint(GmpPoint{}), p, a, n, FromMpz(2), K))
      << "P at infinity";
  // The even field size 96 is refused.
  EXPECT_FALSE(curve::MultiplySecretScalar(P, FromMpz(96), a, n, FromMpz(2), K)) << "p even";
}

// ---------------------------------------------------------------------------------------
// Signatures on the constant-time path
// ---------------------------------------------------------------------------------------

class ConstantTimeSignSizes : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ConstantTimeSignSizes, SignsAsTheGmpModelOfEcdsa) {
  const uint32_t bits = GetParam();
  gmp_randclass random(gmp_randinit_mt);
  random.seed(5000 + bits);
  const RandomCurve c = MakeCurve(random, bits);
  // A prime n of the curve's size: the path needs only an odd n and Fermat's inverse.
  mpz_class n;
  const mpz_class start = RandomBits(random, bits - 1) | (mpz_class(1) << (bits - 1));
  mpz_nextprime(n.get_mpz_t(), start.get_mpz_t());
  for (int round = 0; round < 3; ++round) {
    // Round 0 uses a key below n, and round 2 a key above n that must be reduced. Round 1 fixes k
    // = 1, so K = P and r = x(P) mod n.
    const mpz_class X = round == 2 ? mpz_class(n + RandomBits(random, bits))
                                   : mpz_class(RandomBits(random, bits) % n);
    const mpz_class k = round == 1 ? mpz_class(1) : mpz_class(RandomBits(random, bits) % n);
    // The digest is three bits longer than n, so it is generally not reduced.
    const mpz_class e = RandomBits(random, bits + 3);
    const GmpPoint K = testing::GmpMultiply(c.P, k, c.p, c.a);
    const mpz_class r = testing::GmpMod(K.x, n);
    // This is the model signature: r = x(kP) mod n and s = k^-1 (e + rX) mod n. Using X unreduced
    // gives the same s, since rX is taken mod n.
    const mpz_class s = testing::GmpMod(testing::GmpInverse(k, n) * (e + r * X), n);
    std::string rText, sText;
    // The signature comes back as decimal strings, compared with GMP's get_str in base 10.
    EcdsaSignDigest(FromMpz(e), FromMpz(c.p), FromMpz(c.a), FromMpz(X), FromMpz(n), FromMpz(k),
                    testing::FromGmpPoint(c.P), rText, sText);
    EXPECT_EQ(rText, r.get_str()) << "k = " << k;
    EXPECT_EQ(sText, s.get_str()) << "k = " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Bits, ConstantTimeSignSizes,
                         ::testing::Values(16, 31, 33, 64, 65, 86, 128, 160, 256, 384, 521, 1024));

TEST(ConstantTimeSign, TinyCurvesSignEveryKeyAndNonceAsTheModel) {
  // Tiny CM curves with a point of odd prime order: every nonce and key of the group.
  for (const SmallCurve& c :
       {SmallCurve{103, 0, 7}, SmallCurve{109, 17, 23}, SmallCurve{101, 98, 5}}) {
    const std::vector<testing::SmallPoint> points = AllPoints(c.p, c.a, c.b);
    // Strips the factors of 2 from the point count, leaving its odd part in n.
    uint64_t n = points.size();
    while (n % 2 == 0) n /= 2;
    uint64_t q = 3;  // the largest odd prime factor of the group order
    // Keeps the last prime divisor found, that is the largest. An odd part of 45, for example,
    // gives q = 5.
    for (uint64_t d = 3; d <= n; d += 2) {
      if (n % d == 0 && testing::IsSmallPrime(d)) q = d;
    }
    testing::SmallPoint G;
    for (const testing::SmallPoint& P : points) {
      // A nonzero multiple by count / q has order q. G starts as O, so the assert catches a curve
      // where every multiple vanished.
      const testing::SmallPoint Q = testing::SmallMultiply(P, points.size() / q, c.p, c.a);
      if (!Q.infinity) G = Q;
    }
    ASSERT_FALSE(G.infinity);
    const GmpPoint Gg =
        testing::GmpFinitePoint(static_cast<unsigned long>(G.x), static_cast<unsigned long>(G.y));
    // Tries every key and nonce in 1 .. q - 1 with the fixed digest e = 1.
    for (uint64_t X = 1; X < q; ++X) {
      for (uint64_t k = 1; k < q; ++k) {
        const testing::SmallPoint K = testing::SmallMultiply(G, k, c.p, c.a);
        const uint64_t r = K.x % q;
        const uint64_t e = 1;
        // k^(q - 2) mod q is k's inverse because q is prime. All the factors are below about 131,
        // so no product overflows 64 bits.
        const uint64_t s = testing::ModPow(k, q - 2, q) * ((e + r * X) % q) % q;
        std::string rText, sText;
        // Signing runs before the skip below, so inputs with r or s zero still go through the
        // call.
        EcdsaSignDigest(
            FromMpz(e), FromMpz(static_cast<unsigned long>(c.p)),
            FromMpz(static_cast<unsigned long>(c.a)), FromMpz(static_cast<unsigned long>(X)),
            FromMpz(static_cast<unsigned long>(q)), FromMpz(static_cast<unsigned long>(k)),
            testing::FromGmpPoint(Gg), rText, sText);
        if (r == 0 || s == 0) continue;  // stepped by the variable-time loop, checked elsewhere
        ASSERT_EQ(rText, std::to_string(r)) << "p = " << c.p << ", X = " << X << ", k = " << k;
        ASSERT_EQ(sText, std::to_string(s)) << "p = " << c.p << ", X = " << X << ", k = " << k;
      }
    }
  }
}

}  // namespace
}  // namespace velmorax
