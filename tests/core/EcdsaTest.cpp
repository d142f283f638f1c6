// ECDSA signing and verification, checked against a model of the signature arithmetic
// written on GMP integers (GmpCurve.h) that shares no code with the library.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "GmpCurve.h"
#include "GmpOracle.h"
#include "velmorax/BigInt.h"
#include "velmorax/ECDSA.h"
#include "velmorax/EcCurve.h"

namespace velmorax {
namespace {

namespace vt = velmorax::testing;
using vt::FromMpz;
using vt::GmpPoint;
using vt::ToMpz;

// Base-10 text of a GMP integer, the form in which the library writes r and s, so model and
// library signatures compare as strings.
std::string Decimal(const mpz_class& v) {
  return v.get_str(10);
}

// Runs the library's MessageRepresentative into a fresh TBigInt, records a failure if the result
// is not in normal form without stopping, and returns the value as an mpz_class for comparison
// with the GMP model.
mpz_class Representative(const std::u16string& message, const TBigInt& n) {
  TBigInt e;
  MessageRepresentative(message, n, e);
  EXPECT_TRUE(BigIsNormalForm(e));
  return ToMpz(e);
}

// A default-constructed Signature holds two empty texts, which is what a sign that gives up
// yields; the defaulted == compares both texts, so whole signatures compare in one EXPECT_EQ.
struct Signature {
  std::string r;
  std::string s;
  bool operator==(const Signature&) const = default;
};

// The signing procedure modelled on GMP: the nonce counts by its magnitude and is stepped
// (at most 1024 times) past r = 0, s = 0 and a nonce without an inverse modulo n.
Signature ModelSign(const mpz_class& e, const mpz_class& p, const mpz_class& a, const mpz_class& X,
                    const mpz_class& n, const mpz_class& k, const GmpPoint& G) {
  // The model starts at |k|, so k and -k sign alike; K is kept equal to nonce*G by adding G once
  // per step instead of multiplying anew.
  const mpz_class start = abs(k);
  GmpPoint K = vt::GmpMultiply(G, start, p, a);
  // The bounds are inclusive, so start .. start + 1024 is 1025 nonces. Example on the tiny curve:
  // k = 2 gives x(2P) = 80, r = 80 mod 5 = 0, so step to 3 (x = 80 again), then to 4, where x = 3
  // gives r = 3.
  for (mpz_class nonce = start; nonce <= start + 1024; ++nonce, K = vt::GmpAdd(K, G, p, a)) {
    // The point at infinity has no x, so it counts as r = 0 and is stepped past, e.g. a nonce
    // equal to the order of G.
    const mpz_class r = K.infinity ? mpz_class(0) : vt::GmpMod(K.x, n);
    if (r == 0) continue;
    const mpz_class inverse = vt::GmpInverse(nonce, n);
    // A zero result is read as "no inverse" (a nonce sharing a factor with a composite n), and
    // that nonce is skipped.
    if (inverse == 0) continue;
    // s = k^-1 (e + r*X) mod n, with X unreduced because only the product is reduced. Example with
    // n = 10, e = 2, r = 3, X = 1 and nonce 9: 9 * (2 + 3) = 45, and 45 mod 10 = 5.
    const mpz_class s = vt::GmpMod(inverse * (e + r * X), n);
    if (s == 0) continue;
    return {Decimal(r), Decimal(s)};
  }
  // Running out of nonces gives two empty texts, matching the library's result when it gives up.
  return {};
}

// ---------------------------------------------------------------------------------------
// Message representative
// ---------------------------------------------------------------------------------------

struct RepresentativeCase {
  const char* what;
  std::u16string message;
  // n and expected are decimal texts, parsed by FromDecimal and mpz_class respectively.
  const char* n;
  const char* expected;
};

TEST(MessageRepresentative, MatchesWorkedCases) {
  const char* n78 = "302231454903657293676543";  // 2^78 - 1
  const std::vector<RepresentativeCase> cases = {
      {"one character counts whole", u"A", n78, "65"},
      {"empty message", u"", n78, "0"},
      {"n of one bit keeps nothing", u"Hello", "1", "0"},
      {"n of two bits keeps the top bit", u"\u0080", "3", "1"},
      {"leading zero bits of the first character count", u"\u0001", "255", "0"},
      {"seven bits of 'A' for an 8-bit n", u"A", "255", "32"},
      {"eight bits fit below a 9-bit n", u"A", "256", "65"},
      {"zero characters are digits", std::u16string(u"\0\0A", 3), n78, "65"},
      {"above U+00FF reads as '?'", u"\u4E2D", n78, "63"},
      {"U+0100 is not U+0000", u"A\u0100", n78, "16703"},
  };
  // Each case's label is printed on failure, so one wrong case does not hide the others.
  for (const auto& c : cases) {
    EXPECT_EQ(Representative(c.message, vt::FromDecimal(c.n)), mpz_class(c.expected)) << c.what;
  }
}

TEST(MessageRepresentative, KeepsTheFirst77BitsFor78BitOrder) {
  // 2^77 + 12345 has 78 bits, so 77 message bits are kept.
  const TBigInt n = FromMpz((mpz_class(1) << 77) + 12345);
  const std::u16string message = u"ABCDEFGHIJKL";
  mpz_class M = 0;
  // Ten characters give 80 bits, already past 77, so the last two characters of the message cannot
  // count.
  for (int i = 0; i < 10; ++i) M = M * 256 + message[i];
  EXPECT_EQ(Representative(message, n), M >> 3);
  // The tenth character counts with its top five bits only.
  EXPECT_EQ(Representative(u"ABCDEFGHI\u0050", n), Representative(u"ABCDEFGHI\u0057", n));
  // 0x58 differs from 0x50 in bit 3, the lowest kept bit of the tenth character, so the
  // representatives must differ.
  EXPECT_NE(Representative(u"ABCDEFGHI\u0050", n), Representative(u"ABCDEFGHI\u0058", n));
}

TEST(MessageRepresentative, AgreesWithGmpForRandomMessagesAndOrders) {
  gmp_randclass random(gmp_randinit_default);
  random.seed(20240501);
  std::mt19937 engine(7);
  std::uniform_int_distribution<int> lengthDist(0, 60);
  std::uniform_int_distribution<int> codeDist(0, 300);
  std::uniform_int_distribution<int> bitsDist(1, 400);
  for (int round = 0; round < 2000; ++round) {
    std::u16string message(lengthDist(engine), u'\0');
    for (auto& c : message) {
      const int code = codeDist(engine);
      // Codes up to 255 are used as they stand, zero characters included; higher codes map to
      // 0x100 + code*97, between 0x6200 and 0x72AC, all above U+00FF.
      c = code > 255 ? static_cast<char16_t>(0x100 + code * 97) : static_cast<char16_t>(code);
    }
    // get_z_bits(b) lies below 2^b, so the +1 keeps n between 1 and 2^b and n = 0 is never drawn.
    const mpz_class n = random.get_z_bits(bitsDist(engine)) + 1;
    ASSERT_EQ(Representative(message, FromMpz(n)), vt::GmpRepresentative(message, n))
        << "n = " << n.get_str() << ", length " << message.size();
  }
}

// ---------------------------------------------------------------------------------------
// A tiny curve, small enough to model every nonce: y^2 = x^3 + 2x + 3 over GF(97) with
// P = (3, 6) of order 5, x(2P) = x(3P) = 80 and x(4P) = 3.
// ---------------------------------------------------------------------------------------

class EcdsaOnTinyCurve : public ::testing::Test {
 protected:
  // n_ = 5 is the order of P_, a prime, so every nonce 1 .. 4 has an inverse.
  const mpz_class p_ = 97, a_ = 2, n_ = 5;
  const GmpPoint P_ = vt::GmpFinitePoint(3, 6);

  // The "unwritten" texts make a call that leaves its outputs untouched fail the comparison with
  // empty texts; n and G are explicit so the degenerate-parameter tests can pass their own.
  Signature Sign(const std::u16string& message, const mpz_class& X, const mpz_class& n,
                 const mpz_class& k, const TECPoint& G) const {
    Signature signature{"unwritten", "unwritten"};
    EcdsaSign(message, FromMpz(p_), FromMpz(a_), FromMpz(X), FromMpz(n), FromMpz(k), G, signature.r,
              signature.s);
    return signature;
  }
  Signature Sign(const std::u16string& message, const mpz_class& X, const mpz_class& k) const {
    return Sign(message, X, n_, k, vt::FromGmpPoint(P_));
  }
  // valid starts as true, so a false result must have been written by EcdsaVerify. The public key
  // X*P_ is computed with GMP, independently of the library's multiplication.
  bool Verify(const std::u16string& message, const Signature& signature, const mpz_class& n,
              const mpz_class& X) const {
    bool valid = true;
    EcdsaVerify(message, signature.r, signature.s, FromMpz(p_), FromMpz(a_), FromMpz(n),
                vt::FromGmpPoint(P_), vt::FromGmpPoint(vt::GmpMultiply(P_, X, p_, a_)), valid);
    return valid;
  }
};

TEST_F(EcdsaOnTinyCurve, EveryKeyAndNonceSignsAsTheModelAndVerifies) {
  // Every residue of X and of the nonce, and each once more above n. A key for which no
  // nonce signs runs the whole bound of steps, and every nonce of the group is among those
  // steps, so such a key is tried with its first nonce only.
  for (const std::u16string message : {u"", u"A", u"\u0080", u"\u00FF"}) {  // e = 0 .. 3
    // Under the 3-bit n = 5 two bits are kept: "" gives 0, "A" (0b01000001) gives 1, U+0080 gives
    // 2 and U+00FF gives 3.
    const mpz_class e = vt::GmpRepresentative(message, n_);
    // X and k run to 6, covering every residue modulo 5 plus 5 and 6, which reduce to 0 and 1.
    for (int X = 0; X < 7; ++X) {
      for (int k = 0; k < 7; ++k) {
        const Signature expected = ModelSign(e, p_, a_, X, n_, k, P_);
        const Signature signature = Sign(message, X, k);
        ASSERT_EQ(signature, expected) << "X = " << X << ", k = " << k;
        if (signature.r.empty()) break;
        const GmpPoint R = vt::GmpMultiply(P_, X, p_, a_);
        EXPECT_TRUE(Verify(message, signature, n_, X)) << "X = " << X << ", k = " << k;
        // The GMP verification shares no code with the library, so a matching wrong sign/verify
        // pair in the library would still fail here.
        EXPECT_TRUE(vt::GmpEcdsaVerify(e, mpz_class(signature.r), mpz_class(signature.s), p_, a_,
                                       n_, P_, R));
      }
    }
  }
}

TEST_F(EcdsaOnTinyCurve, StepsPastNoncesWhoseXIsAMultipleOfN) {
  // 2P and 3P have x = 80, a multiple of 5, so the nonces 2 and 3 move on to 4.
  EXPECT_EQ(Sign(u"A", 7, 2), Sign(u"A", 7, 4));
  EXPECT_EQ(Sign(u"A", 7, 3), Sign(u"A", 7, 4));
  // x(4P) = 3, and 3 mod 5 = 3.
  EXPECT_EQ(Sign(u"A", 7, 4).r, "3");
}

TEST_F(EcdsaOnTinyCurve, NegativeNonceCountsByItsMagnitude) {
  // -4 counts as 4, which itself signs on the first try.
  EXPECT_EQ(Sign(u"A", 7, -4), Sign(u"A", 7, 4));
}

TEST_F(EcdsaOnTinyCurve, GivesUpWithEmptyTextsWhenNoNonceSigns) {
  // "A" has e = 1 under n = 5, every usable nonce gives r = 3, and 1 + 3*3 = 0 (mod 5).
  EXPECT_EQ(Sign(u"A", 3, 1), Signature{});
}

TEST_F(EcdsaOnTinyCurve, GivesUpWithEmptyTextsOnDegenerateParameters) {
  const TECPoint G = vt::FromGmpPoint(P_);
  // Orders 0, 1 and -5 leave no usable nonce range; each must give empty texts, not the sentinel.
  EXPECT_EQ(Sign(u"A", 7, 0, 1, G), Signature{}) << "n = 0";
  EXPECT_EQ(Sign(u"A", 7, 1, 1, G), Signature{}) << "n = 1";
  EXPECT_EQ(Sign(u"A", 7, -5, 1, G), Signature{}) << "negative n";
  EXPECT_EQ(Sign(u"A", 7, n_, 1, vt::FromGmpPoint(GmpPoint{})), Signature{}) << "G at infinity";

  // Each bad p must both empty the signature texts and make verification write false, since valid
  // starts as true.
  for (const char* badP : {"0", "1", "-97"}) {
    Signature signature{"unwritten", "unwritten"};
    EcdsaSign(u"A", vt::FromDecimal(badP), FromMpz(a_), FromMpz(7), FromMpz(n_), FromMpz(1), G,
              signature.r, signature.s);
    EXPECT_EQ(signature, Signature{}) << "p = " << badP;
    bool valid = true;
    EcdsaVerify(u"A", "3", "1", vt::FromDecimal(badP), FromMpz(a_), FromMpz(n_), G, G, valid);
    EXPECT_FALSE(valid) << "p = " << badP;
  }
}

TEST_F(EcdsaOnTinyCurve, StepsPastNoncesWithoutInverseForCompositeN) {
  // n = 10: "A" has e = 2; the nonce 4 has no inverse, 5P = O, 6 has no inverse, 7P and 8P
  // have x = 80, so the nonce 9 (9P = 4P, x = 3) signs: s = 9 * (2 + 3*1) mod 10 = 5.
  EXPECT_EQ(Sign(u"A", 1, 10, 4, vt::FromGmpPoint(P_)), (Signature{"3", "5"}));
}

TEST_F(EcdsaOnTinyCurve, VerificationRejectsDegenerateOrders) {
  // "3", "5" is the n = 10 signature from the composite-n test; s = 5 shares the factor 5 with 10,
  // so it has no inverse.
  EXPECT_FALSE(Verify(u"A", {"3", "5"}, 10, 1)) << "s without inverse modulo n";
  EXPECT_FALSE(Verify(u"A", {"1", "1"}, 1, 1)) << "n = 1";
  EXPECT_FALSE(Verify(u"A", {"1", "1"}, 0, 1)) << "n = 0";
  EXPECT_FALSE(Verify(u"A", {"1", "1"}, -7, 1)) << "negative n";
  // The throw is required even with n = 0, which otherwise gives false, so the empty text is met
  // before the order is rejected.
  EXPECT_THROW(Verify(u"A", {"", "1"}, 0, 1), EConvertError);
}

// ---------------------------------------------------------------------------------------
// Curves from the CM search
// ---------------------------------------------------------------------------------------

struct CurveRecipe {
  const char* name;
  const char* start;  // decimal start value of the prime search
  // A lower bound on the bit length of the order n, checked once the curve is built.
  int32_t minOrderBits;
  int rounds;  // signatures per test, fewer for the slow large curve
};

// Lets gtest print the recipe in failure messages of the parameterised suite.
void PrintTo(const CurveRecipe& recipe, std::ostream* os) {
  *os << recipe.name << ": prime search from " << recipe.start << ", order of at least "
      << recipe.minOrderBits << " bits, " << recipe.rounds << " signatures";
}

// The recipes feed the parameterised suite; the message-cut test takes index 1 and requires its
// order to be exactly 78 bits.
const CurveRecipe kCmCurves[] = {
    {"p62", "3545235842969777206", 60, 12},         // "13579246" read as base-256 digits
    {"p78", "237136441707459765613112", 78, 12},    // "2718281828"
    {"p86", "54634020616524751915267634", 80, 12},  // "-1414213562"
    {"p256", "57896044618658097711785492504343953926634992332820282019728792003956564832313", 250,
     3},  // 2^255 + 12345
};

// Each curve is kept twice: as library values for the calls under test and as GMP copies for the
// model.
struct TestCurve {
  TBigInt p, a, b, h, n;
  TECPoint G;
  mpz_class P, A, B, N;
  GmpPoint gmpG;
};

// Each curve is searched once per test run and checked with GMP before any test uses it:
// G lies on the curve and has the prime order n.
const TestCurve& CurveFor(const CurveRecipe& recipe) {
  // A cache that lives for the whole run; references returned from the map stay valid because
  // std::map nodes do not move on later inserts.
  static std::map<std::string, TestCurve> curves;
  auto found = curves.find(recipe.name);
  if (found != curves.end()) return found->second;
  TestCurve c;
  // c.p carries the start value into GenerateCmCurve; p, a, b and n are read back after the call.
  c.p = vt::FromDecimal(recipe.start);
  GenerateCmCurve(c.p, c.a, c.b, c.h, c.n, recipe.minOrderBits, c.G);
  c.P = ToMpz(c.p), c.A = ToMpz(c.a), c.B = ToMpz(c.b), c.N = ToMpz(c.n);
  c.gmpG = vt::ToGmpPoint(c.G);
  // EXPECT rather than ASSERT: a failed check is recorded, yet the curve is still cached and
  // returned.
  EXPECT_TRUE(vt::GmpOnCurve(c.gmpG, c.P, c.A, c.B));
  EXPECT_TRUE(vt::GmpMultiply(c.gmpG, c.N, c.P, c.A).infinity);
  // 30 rounds of GMP's probable-prime test; a nonzero result means n is prime or probably prime.
  EXPECT_NE(mpz_probab_prime_p(c.N.get_mpz_t(), 30), 0);
  EXPECT_GE(mpz_sizeinbase(c.N.get_mpz_t(), 2), static_cast<size_t>(recipe.minOrderBits));
  return curves.emplace(recipe.name, std::move(c)).first->second;
}

class EcdsaOnCmCurve : public ::testing::TestWithParam<CurveRecipe> {
 protected:
  // A fixed seed per test, so each test draws the same values whatever order the tests run in.
  void SetUp() override { random_.seed(0xEC05A); }

  const TestCurve& C() const { return CurveFor(GetParam()); }
  mpz_class Below(const mpz_class& bound) { return random_.get_z_range(bound); }
  // get_z_range(N - 1) gives 0 .. N - 2, so this is 1 .. N - 1.
  mpz_class NonzeroBelowN() { return Below(C().N - 1) + 1; }

  std::u16string RandomMessage(int maxLength) {
    std::u16string message(Below(maxLength + 1).get_ui(), u'\0');
    // Codes 0 .. 0x11F, so some characters fall above U+00FF and are read as '?'.
    for (auto& c : message) c = static_cast<char16_t>(Below(0x120).get_ui());
    return message;
  }

  // Unlike the tiny-curve fixture, the public key here comes from the library's own
  // EcPointMultiply.
  TECPoint PublicKey(const mpz_class& X) const {
    TECPoint R;
    EcPointMultiply(C().G, C().p, C().a, FromMpz(X), R);
    return R;
  }

  Signature Sign(const std::u16string& message, const mpz_class& X, const mpz_class& k) const {
    Signature signature;
    EcdsaSign(message, C().p, C().a, FromMpz(X), C().n, FromMpz(k), C().G, signature.r,
              signature.s);
    return signature;
  }

  bool Verify(const std::u16string& message, const Signature& signature, const TECPoint& R,
              const TBigInt& p, const TBigInt& a, const TBigInt& n, const TECPoint& G) const {
    // valid starts as false, so a pass must have been written by EcdsaVerify.
    bool valid = false;
    EcdsaVerify(message, signature.r, signature.s, p, a, n, G, R, valid);
    return valid;
  }
  bool Verify(const std::u16string& message, const Signature& signature, const TECPoint& R) const {
    return Verify(message, signature, R, C().p, C().a, C().n, C().G);
  }

  // The signature is the textbook one for this very nonce: r = x(kG) mod n and
  // s*k = e + r*X (mod n), and it passes the GMP verification against X*G.
  void ExpectSignatureOfNonce(const std::u16string& message, const mpz_class& X, const mpz_class& k,
                              const Signature& signature) const {
    const mpz_class e = vt::GmpRepresentative(message, C().N);
    const mpz_class r(signature.r), s(signature.s);
    // r must be x(kG) mod n for the very k given, so the helper fits only calls whose nonce was
    // not stepped; the nonce-zero test passes 1 here for a call made with 0.
    EXPECT_EQ(r, vt::GmpMod(vt::GmpMultiply(C().gmpG, k, C().P, C().A).x, C().N));
    // X is not reduced first, so an X above n is checked through its residue.
    EXPECT_EQ(vt::GmpMod(s * k, C().N), vt::GmpMod(e + r * X, C().N));
    const GmpPoint R = vt::GmpMultiply(C().gmpG, X, C().P, C().A);
    EXPECT_TRUE(vt::GmpEcdsaVerify(e, r, s, C().P, C().A, C().N, C().gmpG, R));
  }

  gmp_randclass random_{gmp_randinit_default};
};

TEST_P(EcdsaOnCmCurve, SignaturesVerifyHereAndUnderTheIndependentCheck) {
  for (int round = 0; round < GetParam().rounds; ++round) {
    const std::u16string message = RandomMessage(40);
    const mpz_class X = NonzeroBelowN();
    const mpz_class k = NonzeroBelowN();
    const Signature signature = Sign(message, X, k);
    ASSERT_FALSE(signature.r.empty());
    ExpectSignatureOfNonce(message, X, k, signature);
    EXPECT_TRUE(Verify(message, signature, PublicKey(X)));
  }
}

// Standard ECDSA hands in e as a hash cut to bitlen(n) bits, which may exceed n: it is read
// modulo n, and the signature is the textbook one for it.
TEST_P(EcdsaOnCmCurve, DigestSignaturesReadEModuloNAndVerify) {
  const mpz_class X = NonzeroBelowN();
  const TECPoint R = PublicKey(X);
  // 0, a value below n, a value in n .. 2n - 1, and 2n - 1 itself, so two of the four values
  // exceed n.
  const mpz_class values[] = {0, Below(C().N), C().N + Below(C().N), 2 * C().N - 1};
  for (const mpz_class& e : values) {
    const mpz_class k = NonzeroBelowN();
    Signature signature;
    EcdsaSignDigest(FromMpz(e), C().p, C().a, FromMpz(X), C().n, FromMpz(k), C().G, signature.r,
                    signature.s);
    ASSERT_FALSE(signature.r.empty());
    // The model gets e reduced mod n; an equal signature shows the library reduced it too.
    EXPECT_EQ(signature, ModelSign(vt::GmpMod(e, C().N), C().P, C().A, X, C().N, k, C().gmpG));
    bool valid = false;
    EcdsaVerifyDigest(FromMpz(e), signature.r, signature.s, C().p, C().a, C().n, C().G, R, valid);
    EXPECT_TRUE(valid);
    // e + 1 differs from e modulo n even for e = 2n - 1: 2n ≡ 0, while 2n - 1 ≡ n - 1.
    EcdsaVerifyDigest(FromMpz(e + 1), signature.r, signature.s, C().p, C().a, C().n, C().G, R,
                      valid);
    EXPECT_FALSE(valid);
  }
}

TEST_P(EcdsaOnCmCurve, NonceZeroIsSteppedToOne) {
  const mpz_class X = NonzeroBelowN();
  const Signature signature = Sign(u"nonce zero", X, 0);
  // Nonce 1 gives the point G, so r = x(G) mod n.
  EXPECT_EQ(signature.r, Decimal(vt::GmpMod(C().gmpG.x, C().N)));
  EXPECT_EQ(signature, Sign(u"nonce zero", X, 1));
  ExpectSignatureOfNonce(u"nonce zero", X, 1, signature);
  EXPECT_TRUE(Verify(u"nonce zero", signature, PublicKey(X)));
}

TEST_P(EcdsaOnCmCurve, NonceOfNIsSteppedPastInfinityWithItsPoint) {
  const mpz_class X = NonzeroBelowN();
  // Nonce N gives the point at infinity and steps to N + 1, whose point is G and whose inverse mod
  // N is 1, so it signs exactly like nonce 1; N + 5 ≡ 5 gives the same point and inverse as 5.
  EXPECT_EQ(Sign(u"wrap", X, C().N), Sign(u"wrap", X, 1));
  EXPECT_EQ(Sign(u"wrap", X, C().N + 5), Sign(u"wrap", X, 5));
}

TEST_P(EcdsaOnCmCurve, PrivateKeyLargerThanNSignsAsItsResidue) {
  const mpz_class residue = NonzeroBelowN();
  // X ≡ residue (mod N), so the signature and the public key X*G must match those of the residue.
  const mpz_class X = residue + 3 * C().N;
  const mpz_class k = NonzeroBelowN();
  const Signature signature = Sign(u"large key", X, k);
  EXPECT_EQ(signature, Sign(u"large key", residue, k));
  ExpectSignatureOfNonce(u"large key", X, k, signature);
  EXPECT_TRUE(Verify(u"large key", signature, PublicKey(X)));
}

TEST_P(EcdsaOnCmCurve, EmptyMessageSignsTheRepresentativeZero) {
  const mpz_class X = NonzeroBelowN();
  const mpz_class k = NonzeroBelowN();
  const Signature signature = Sign(u"", X, k);
  const mpz_class r(signature.r), s(signature.s);
  // With e = 0 the equation s*k ≡ e + r*X reduces to s*k ≡ r*X.
  EXPECT_EQ(vt::GmpMod(s * k, C().N), vt::GmpMod(r * X, C().N));
  EXPECT_TRUE(Verify(u"", signature, PublicKey(X)));
  // Under a large n the single character U+0001 gives the representative 1, not 0.
  EXPECT_FALSE(Verify(u"\u0001", signature, PublicKey(X)));
}

TEST_P(EcdsaOnCmCurve, CharactersAboveU00FFSignAsQuestionMarks) {
  const mpz_class X = NonzeroBelowN();
  const Signature signature = Sign(u"caf\u00E9 \u4E2D\u6587", X, NonzeroBelowN());
  EXPECT_TRUE(Verify(u"caf\u00E9 ??", signature, PublicKey(X)));
  // '!' (0x21) differs from '?' (0x3F), so the representative changes.
  EXPECT_FALSE(Verify(u"caf\u00E9 ?!", signature, PublicKey(X)));
}

TEST_P(EcdsaOnCmCurve, OutOfRangeSignatureValuesAreNotValid) {
  const mpz_class X = NonzeroBelowN();
  const Signature good = Sign(u"range", X, NonzeroBelowN());
  const TECPoint R = PublicKey(X);
  ASSERT_TRUE(Verify(u"range", good, R));
  const mpz_class r(good.r), s(good.s);
  // n and n + 1 are the first values past the range 1 .. n - 1.
  const std::string n = Decimal(C().N), nPlusOne = Decimal(C().N + 1);
  const std::vector<Signature> bad = {
      {"0", good.s},
      {good.r, "0"},
      {n, good.s},
      {good.r, n},
      {nPlusOne, good.s},
      {good.r, nPlusOne},
      {"-" + good.r, good.s},
      {good.r, "-" + good.s},
      {"-0", good.s},
      {good.r, "-0"},
      // Congruent to the good values, but outside 1 .. n - 1.
      {Decimal(r + C().N), good.s},
      {good.r, Decimal(s + C().N)},
  };
  for (const auto& signature : bad) {
    EXPECT_FALSE(Verify(u"range", signature, R)) << signature.r << ", " << signature.s;
  }
}

TEST_P(EcdsaOnCmCurve, EmptySignatureTextThrowsConvertError) {
  const TECPoint R = PublicKey(2);
  // Each case has an empty r or s text, or both.
  EXPECT_THROW(Verify(u"m", {"", "1"}, R), EConvertError);
  EXPECT_THROW(Verify(u"m", {"1", ""}, R), EConvertError);
  EXPECT_THROW(Verify(u"m", {"", ""}, R), EConvertError);
}

TEST_P(EcdsaOnCmCurve, OtherKeyOrParametersAreNotValid) {
  const mpz_class X = NonzeroBelowN();
  const Signature signature = Sign(u"parameters", X, NonzeroBelowN());
  const TECPoint R = PublicKey(X);
  ASSERT_TRUE(Verify(u"parameters", signature, R));

  EXPECT_FALSE(Verify(u"parameters", signature, PublicKey(X + 1))) << "another key";
  // Each call changes one parameter from the signing set while keeping the same signature and key.
  EXPECT_FALSE(Verify(u"parameters", signature, R, FromMpz(C().P + 2), C().a, C().n, C().G)) << "p";
  EXPECT_FALSE(Verify(u"parameters", signature, R, C().p, FromMpz(C().A + 1), C().n, C().G)) << "a";
  EXPECT_FALSE(Verify(u"parameters", signature, R, C().p, C().a, FromMpz(C().N + 2), C().G)) << "n";
  TECPoint twoG;
  // 2G is a different base point with the same order n, so only the point itself differs.
  EcPointDouble(C().G, C().p, C().a, twoG);
  EXPECT_FALSE(Verify(u"parameters", signature, R, C().p, C().a, C().n, twoG)) << "G";
}

// With a 78-bit n only the first 77 bits of the message count: nine characters and the top
// five bits of the tenth.
TEST(EcdsaMessageCut, SignatureCarriesOverToMessagesSharingTheKeptBits) {
  const TestCurve& c = CurveFor(kCmCurves[1]);
  ASSERT_EQ(mpz_sizeinbase(c.N.get_mpz_t(), 2), 78u);
  // Fixed key and nonce N/3 and N/7, not random draws.
  const TBigInt X = FromMpz(c.N / 3);
  TECPoint R;
  EcPointMultiply(c.G, c.p, c.a, X, R);
  Signature signature;
  EcdsaSign(u"Pay Bob 10 EUR", c.p, c.a, X, c.n, FromMpz(c.N / 7), c.G, signature.r, signature.s);
  const auto verifies = [&](const std::u16string& message) {
    bool valid = false;
    EcdsaVerify(message, signature.r, signature.s, c.p, c.a, c.n, c.G, R, valid);
    return valid;
  };
  EXPECT_TRUE(verifies(u"Pay Bob 10 EUR"));
  EXPECT_TRUE(verifies(u"Pay Bob 17 USD"));  // '0' = 0x30 and '7' = 0x37 share five bits
  // Ten characters hold 80 bits, whose first 77 equal those of the longer message.
  EXPECT_TRUE(verifies(u"Pay Bob 10"));
  EXPECT_FALSE(verifies(u"Pay Bob 18 EUR"));  // '8' = 0x38 does not
  // Nine characters give 72 bits, fewer than 77, so they are taken whole and give a different
  // value.
  EXPECT_FALSE(verifies(u"Pay Bob 1"));
  // '2' differs from '1' in the ninth character, which is kept in full.
  EXPECT_FALSE(verifies(u"Pay Bob 20 EUR"));
}

// Names each instance after its recipe, e.g. Curves/EcdsaOnCmCurve.X/p78.
INSTANTIATE_TEST_SUITE_P(Curves, EcdsaOnCmCurve, ::testing::ValuesIn(kCmCurves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmorax
