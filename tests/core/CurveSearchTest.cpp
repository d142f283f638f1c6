// The curve construction: CM coefficients, the order screen, the twist and base point for
// each candidate order, and the prime search end to end. Small curves are checked by
// counting their points; large ones by GMP (primality, the group law, the Hasse bound).
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CurveOracle.h"
#include "GmpCurve.h"
#include "GmpOracle.h"
#include "velmorax/BigInt.h"
#include "velmorax/EcCurve.h"

namespace velmorax {
namespace {

using testing::FromMpz;
using testing::SmallPoint;
using testing::ToMpz;

uint64_t ToU64(const TBigInt& a) {
  return ToMpz(a).get_ui();
}

mpz_class PowerOfTwo(unsigned exponent) {
  mpz_class r = 1;
  r <<= exponent;
  return r;
}

TEST(CmCurveCoefficients, GivesTheTableRowOfEachDiscriminant) {
  for (const testing::CmCurve& cm : testing::kCmCurves) {
    SCOPED_TRACE(static_cast<int>(cm.D));
    TBigInt a, b;
    CmCurveCoefficients(cm.D, a, b);
    ASSERT_TRUE(BigIsNormalForm(a));
    ASSERT_TRUE(BigIsNormalForm(b));
    EXPECT_EQ(ToMpz(a), mpz_class(std::to_string(cm.a0)));
    EXPECT_EQ(ToMpz(b), mpz_class(std::to_string(cm.b0)));  // 9873093538 for D = 163
  }
  for (int D : {0, 4, 5, 8, 162, 255}) {
    TBigInt a = FromMpz(-12), b = FromMpz(34);
    CmCurveCoefficients(static_cast<uint8_t>(D), a, b);
    EXPECT_EQ(ToMpz(a), -12);
    EXPECT_EQ(ToMpz(b), 34);
  }
}

TEST(IsSingularCurve, IsTrueExactlyWhenFourACubedPlusTwentySevenBSquaredVanishes) {
  const struct {
    long p, a, b;
    bool singular;
  } cases[] = {
      {97, 0, 0, true},        {97, -3, 2, true},        {97, 94, 2, true},      {97, -3, -2, true},
      {97, 2, 3, false},       {97, 0, 1, false},        {97, 1, 0, false},      {7, -35, 98, true},
      {10007, -35, 98, false}, {10007, 9972, 98, false}, {11, -264, 1694, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.p) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    bool singular = !c.singular;
    IsSingularCurve(FromMpz(c.p), FromMpz(c.a), FromMpz(c.b), singular);
    EXPECT_EQ(singular, c.singular);
  }
  // 4a0^3 + 27b0^2 has no prime factor but 2, 3 and D: no CM curve is singular above 163.
  const TBigInt p = FromMpz(mpz_class("1000000000000000000000000000057"));
  for (const testing::CmCurve& cm : testing::kCmCurves) {
    TBigInt a, b;
    CmCurveCoefficients(cm.D, a, b);
    bool singular = true;
    IsSingularCurve(p, a, b, singular);
    EXPECT_FALSE(singular) << static_cast<int>(cm.D);
  }
}

TEST(ScreenOrder, StripsEveryPrimeBelowTenThousandIntoTheCofactor) {
  const mpz_class q61 = PowerOfTwo(61) - 1;
  mpz_class p59, p60;
  mpz_nextprime(p59.get_mpz_t(), PowerOfTwo(58).get_mpz_t());  // 59 bits
  mpz_nextprime(p60.get_mpz_t(), PowerOfTwo(59).get_mpz_t());  // 60 bits
  const struct {
    const char* what;
    mpz_class order;
    int32_t minBits;
    bool ok;
    mpz_class h;
  } cases[] = {
      {"no small factor", q61, 60, true, 1},
      {"power of two", 32 * q61, 60, true, 32},
      {"repeated table primes", 9 * mpz_class(9973 * 9973) * q61, 61, true,
       9 * mpz_class(9973 * 9973)},
      {"first prime above the table stays", 10007 * q61, 1, false, 0},
      {"rest of 59 bits", 9973 * p59, 60, false, 0},
      {"rest of exactly 60 bits", 9973 * p60, 60, true, 9973},
      {"minimum above the rest", q61, 62, false, 0},
      {"smooth order leaves 1", mpz_class(1024 * 243) * 9973, 0, false, 0},
      {"smooth order, negative minimum", 6, -5, false, 0},
      {"zero", 0, 1, false, 0},
      {"composite rest", q61 * q61, 60, false, 0},
      {"negative order", -32 * q61, 60, true, -32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TBigInt h = FromMpz(5), n = FromMpz(7);
    bool ok = !c.ok;
    ScreenOrder(FromMpz(c.order), c.minBits, h, n, ok);
    ASSERT_EQ(ok, c.ok);
    if (!ok) {
      EXPECT_TRUE(h.Limbs.empty());
      EXPECT_TRUE(n.Limbs.empty());
      continue;
    }
    ASSERT_TRUE(BigIsNormalForm(h));
    ASSERT_TRUE(BigIsNormalForm(n));
    EXPECT_EQ(ToMpz(h), c.h);
    EXPECT_EQ(ToMpz(h) * ToMpz(n), c.order);
  }
}

// Primes of about 20 bits whose first usable discriminant is D and all of whose candidate
// orders keep a prime factor above 10000, so every entry passes a screen with a small
// minimum.
struct DiscriminantPrime {
  uint8_t D;
  uint64_t p;
};
const DiscriminantPrime kDiscriminantPrimes[] = {
    {1, 601889},  {2, 600307},  {3, 752503},  {7, 600359},   {11, 601439},
    {19, 610847}, {43, 601079}, {67, 601607}, {163, 616943},
};

// The orders of the twist classes of one CM curve over GF(p), keyed by the power-residue
// character c^((p-1)/m) that names the class of a twist factor c (m = 4, 6 or 2).
class TwistClasses {
 public:
  TwistClasses(uint64_t p, uint8_t D)
      : p_(p), D_(D), m_(testing::TwistClassCount(D)), residues_(p) {}

  uint64_t OrderOf(uint64_t c) {
    const uint64_t character = testing::ModPow(c, (p_ - 1) / m_, p_);
    auto it = orders_.find(character);
    if (it == orders_.end()) {
      uint64_t a = 0, b = 0;
      testing::CmTwist(p_, D_, c, a, b);
      it = orders_.emplace(character, testing::CountPoints(residues_, a, b)).first;
    }
    return it->second;
  }

  // The first twist factor c = 1, 2, ... whose twist has the order.
  uint64_t FirstFactorWithOrder(uint64_t order) {
    for (uint64_t c = 1; c < p_; ++c) {
      if (OrderOf(c) == order) return c;
    }
    return 0;
  }

 private:
  uint64_t p_;
  uint8_t D_;
  uint64_t m_;
  testing::ResidueTable residues_;
  std::map<uint64_t, uint64_t> orders_;
};

// The point BuildCurveForOrder must find on y^2 = x^3 + ax + b: h*Q for the first Q with
// x = 2, 3, ... and f(x) a nonzero square whose multiple is not O. Its x does not depend on
// which root y is taken.
uint64_t ExpectedBaseX(uint64_t p, uint64_t a, uint64_t b, uint64_t h) {
  for (uint64_t x = 2;; ++x) {
    const uint64_t f = (x * x % p * x + a * x + b) % p;
    if (testing::Legendre(f, p) != 1) continue;
    const uint64_t y = testing::SmallSqrt(f, p);
    const SmallPoint G = testing::SmallMultiply({x, y, false}, h, p, a);
    if (!G.infinity) return G.x;
  }
}

// The checks every curve built over a small field must pass.
void ExpectCurveOfOrder(uint64_t p, uint8_t D, const TBigInt& a, const TBigInt& b, const TBigInt& h,
                        const TBigInt& n, const TECPoint& G, TwistClasses& classes) {
  ASSERT_TRUE(BigIsNormalForm(a));
  ASSERT_TRUE(BigIsNormalForm(b));
  ASSERT_TRUE(BigIsNormalForm(G.X));
  ASSERT_TRUE(BigIsNormalForm(G.Y));
  ASSERT_LT(ToMpz(a), p);
  ASSERT_LT(ToMpz(b), p);
  ASSERT_GE(ToMpz(a), 0);
  ASSERT_GE(ToMpz(b), 0);
  const uint64_t order = ToU64(h) * ToU64(n);
  // The twist is the first c whose curve has the order h*n, with the coefficients of c.
  const uint64_t c = classes.FirstFactorWithOrder(order);
  ASSERT_NE(c, 0u) << "h*n is the order of no twist";
  uint64_t expectedA = 0, expectedB = 0;
  testing::CmTwist(p, D, c, expectedA, expectedB);
  EXPECT_EQ(ToU64(a), expectedA);
  EXPECT_EQ(ToU64(b), expectedB);
  if (D == 1) {
    EXPECT_EQ(ToU64(b), 0u);
  }
  if (D == 3) {
    EXPECT_EQ(ToU64(a), 0u);
  }

  ASSERT_FALSE(G.Infinity);
  const SmallPoint g{ToU64(G.X), ToU64(G.Y), false};
  EXPECT_TRUE(testing::SmallOnCurve(g, p, expectedA, expectedB));
  EXPECT_TRUE(testing::SmallMultiply(g, ToU64(n), p, expectedA).infinity);
  EXPECT_EQ(g.x, ExpectedBaseX(p, expectedA, expectedB, ToU64(h)));
}

TEST(BuildCurveForOrder, EveryCandidateOfEveryDiscriminantGetsItsTwistAndABasePoint) {
  for (const DiscriminantPrime& dp : kDiscriminantPrimes) {
    SCOPED_TRACE(dp.p);
    TwistClasses classes(dp.p, dp.D);
    const TBigInt p = FromMpz(static_cast<unsigned long>(dp.p));
    uint8_t D = 0;
    TOrderList list;
    bool ok = false;
    FindCmOrders(p, D, list, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(D, dp.D);
    const int count = testing::TwistClassCount(D);
    const TBigInt* entries[] = {&list.Order1, &list.Order2, &list.Order3,
                                &list.Order4, &list.Order5, &list.Order6};
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(i + 1);
      TBigInt h, n;
      ScreenOrder(*entries[i], 1, h, n, ok);
      ASSERT_TRUE(ok);
      TBigInt a, b;
      TECPoint G;
      CmCurveCoefficients(D, a, b);
      BuildCurveForOrder(p, h, n, D, a, b, G);
      ExpectCurveOfOrder(dp.p, D, a, b, h, n, G, classes);
      EXPECT_EQ(ToMpz(h) * ToMpz(n), ToMpz(*entries[i]));
    }
  }
}

// y^2 = x^3 - 35x + 98 over GF(10007) itself has the order asked for: no twist, a = p - 35.
TEST(BuildCurveForOrder, KeepsTheCmCurveWhenItHasTheOrder) {
  const testing::ResidueTable residues(10007);
  const uint64_t order = testing::CountPoints(residues, 10007 - 35, 98);
  TBigInt a, b;
  TECPoint G;
  CmCurveCoefficients(7, a, b);
  BuildCurveForOrder(FromMpz(10007), FromMpz(1), FromMpz(static_cast<unsigned long>(order)), 7, a,
                     b, G);
  EXPECT_EQ(ToMpz(a), 10007 - 35);
  EXPECT_EQ(ToMpz(b), 98);
  EXPECT_FALSE(G.Infinity);
  EXPECT_EQ(ToMpz(G.X), 2);  // the first x tried, f(2) = 36
}

// An order that belongs to no twist ends the walk over the twist factors in a small field.
TEST(BuildCurveForOrder, AnOrderOfNoTwistEndsAtInfinityInATinyField) {
  TBigInt a, b;
  TECPoint G;
  CmCurveCoefficients(2, a, b);
  BuildCurveForOrder(FromMpz(59), FromMpz(1), FromMpz(1000003), 2, a, b, G);
  EXPECT_TRUE(G.Infinity);
  EXPECT_EQ(ToMpz(a), -30);
  EXPECT_EQ(ToMpz(b), 56);
}

// The screen of the library, restated on GMP: strip 2 and the odd primes below 10000,
// then require the bit length and a probable prime.
bool IndependentScreen(const mpz_class& order, int32_t minBits) {
  mpz_class rest = abs(order);
  if (rest == 0) return false;
  for (unsigned long q = 2; q < 10000; ++q) {
    if (!testing::IsSmallPrime(q)) continue;
    while (mpz_divisible_ui_p(rest.get_mpz_t(), q)) rest /= q;
  }
  return rest > 1 && static_cast<int32_t>(mpz_sizeinbase(rest.get_mpz_t(), 2)) >= minBits &&
         mpz_probab_prime_p(rest.get_mpz_t(), 30) != 0;
}

TEST(TryCandidateOrders, TakesTheFirstEntryThatPassesTheScreen) {
  for (const DiscriminantPrime& dp : kDiscriminantPrimes) {
    TwistClasses classes(dp.p, dp.D);
    const TBigInt p = FromMpz(static_cast<unsigned long>(dp.p));
    uint8_t D = 0;
    TOrderList list;
    bool ok = false;
    FindCmOrders(p, D, list, ok);
    const int count = testing::TwistClassCount(D);
    const TBigInt* entries[] = {&list.Order1, &list.Order2, &list.Order3,
                                &list.Order4, &list.Order5, &list.Order6};
    for (int32_t minBits : {1, 18, 19, 20, 21}) {
      SCOPED_TRACE(std::to_string(dp.p) + " minimum " + std::to_string(minBits));
      mpz_class expected = 0;
      for (int i = 0; i < count && expected == 0; ++i) {
        if (IndependentScreen(ToMpz(*entries[i]), minBits)) expected = ToMpz(*entries[i]);
      }
      TBigInt a = FromMpz(-1), b = FromMpz(-2), h = FromMpz(-3), n = FromMpz(-4);
      TECPoint G;
      G.X = FromMpz(-5);
      TryCandidateOrders(p, minBits, a, b, h, n, G, ok);
      ASSERT_EQ(ok, expected != 0);
      if (!ok) {
        EXPECT_EQ(ToMpz(a), -1);
        EXPECT_EQ(ToMpz(b), -2);
        EXPECT_EQ(ToMpz(h), -3);
        EXPECT_EQ(ToMpz(n), -4);
        EXPECT_EQ(ToMpz(G.X), -5);
        continue;
      }
      EXPECT_EQ(ToMpz(h) * ToMpz(n), expected);
      ExpectCurveOfOrder(dp.p, D, a, b, h, n, G, classes);
    }
  }
  // 14423 has no usable discriminant.
  TBigInt a, b, h, n;
  TECPoint G;
  bool ok = true;
  TryCandidateOrders(FromMpz(14423), 1, a, b, h, n, G, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(a.Limbs.empty());
}

// The candidate orders of p for its first usable D, from a brute-force solution of
// 4p = u^2 + D*v^2 (p = b^2 + c^2 and p = b^2 + 3c^2 for D = 1 and 3).
std::vector<mpz_class> OrdersBySearch(uint64_t p, uint8_t D) {
  const mpz_class q = static_cast<unsigned long>(p);
  if (D == 1 || D == 3) {
    for (uint64_t c = 0; D * c * c <= p; ++c) {
      const uint64_t rest = p - D * c * c;
      uint64_t b = 0;
      while ((b + 1) * (b + 1) <= rest) ++b;
      if (b * b != rest) continue;
      const mpz_class B = static_cast<unsigned long>(b), C = static_cast<unsigned long>(c);
      if (D == 1) return {q + 1 + 2 * B, q + 1 - 2 * B, q + 1 + 2 * C, q + 1 - 2 * C};
      return {q + 1 + 2 * B,     q + 1 - 2 * B,     q + 1 + B + 3 * C,
              q + 1 - B - 3 * C, q + 1 + B - 3 * C, q + 1 - B + 3 * C};
    }
  }
  for (uint64_t v = 0; D * v * v <= 4 * p; ++v) {
    const uint64_t rest = 4 * p - D * v * v;
    uint64_t u = 0;
    while ((u + 1) * (u + 1) <= rest) ++u;
    if (u * u == rest) return {q + 1 + u, q + 1 - u};
  }
  return {};
}

// From a small start, p is the first prime above it with a candidate order that passes
// the screen; every prime skipped has none.
TEST(GenerateCmCurve, SmallStartsGiveTheFirstPrimeWithAScreenedOrder) {
  const struct {
    uint64_t start;
    int32_t minBits;
  } cases[] = {{600000, 19}, {601500, 20}, {750001, 20}, {1000000, 20}, {10006, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    TBigInt p = FromMpz(static_cast<unsigned long>(c.start)), a, b, h, n;
    TECPoint G;
    GenerateCmCurve(p, a, b, h, n, c.minBits, G);
    const uint64_t prime = ToU64(p);
    ASSERT_GT(prime, c.start);
    ASSERT_TRUE(testing::IsSmallPrime(prime));
    for (uint64_t q = std::max<uint64_t>(c.start + 1, 10007); q < prime; ++q) {
      if (!testing::IsSmallPrime(q)) continue;
      const uint8_t D = testing::FirstUsableDiscriminant(q);
      if (D == 0) continue;
      for (const mpz_class& order : OrdersBySearch(q, D)) {
        EXPECT_FALSE(IndependentScreen(order, c.minBits)) << q;
      }
    }
    const uint8_t D = testing::FirstUsableDiscriminant(prime);
    TwistClasses classes(prime, D);
    ExpectCurveOfOrder(prime, D, a, b, h, n, G, classes);
    EXPECT_GE(mpz_sizeinbase(ToMpz(n).get_mpz_t(), 2), static_cast<size_t>(c.minBits));
  }
}

struct LargeCurve {
  mpz_class p, a, b, h, n;
  testing::GmpPoint G;
};

LargeCurve Generate(const mpz_class& start, int32_t minBits, bool nonSingularLoop = false) {
  TBigInt p = FromMpz(start), a, b, h, n;
  TECPoint G;
  if (nonSingularLoop) {
    GenerateNonSingularCurve(p, a, b, h, n, minBits, G);
  } else {
    GenerateCmCurve(p, a, b, h, n, minBits, G);
  }
  for (const TBigInt* r : {&p, &a, &b, &h, &n, &G.X, &G.Y}) EXPECT_TRUE(BigIsNormalForm(*r));
  return {ToMpz(p), ToMpz(a), ToMpz(b), ToMpz(h), ToMpz(n), testing::ToGmpPoint(G)};
}

void ExpectVerifiedCurve(const LargeCurve& c, const mpz_class& start, int32_t minBits) {
  EXPECT_GT(c.p, start);
  EXPECT_NE(mpz_probab_prime_p(c.p.get_mpz_t(), 30), 0);
  EXPECT_NE(mpz_probab_prime_p(c.n.get_mpz_t(), 30), 0);
  EXPECT_GE(mpz_sizeinbase(c.n.get_mpz_t(), 2), static_cast<size_t>(minBits));
  EXPECT_GE(c.h, 1);
  EXPECT_TRUE(c.a >= 0 && c.a < c.p && c.b >= 0 && c.b < c.p);
  ASSERT_FALSE(c.G.infinity);
  EXPECT_TRUE(testing::GmpOnCurve(c.G, c.p, c.a, c.b));
  EXPECT_TRUE(testing::GmpMultiply(c.G, c.n, c.p, c.a).infinity);
  const mpz_class trace = c.p + 1 - c.h * c.n;
  EXPECT_LE(trace * trace, 4 * c.p);  // Hasse
  bool singular = true;
  IsSingularCurve(FromMpz(c.p), FromMpz(c.a), FromMpz(c.b), singular);
  EXPECT_FALSE(singular);
}

bool SameCurve(const LargeCurve& x, const LargeCurve& y) {
  return x.p == y.p && x.a == y.a && x.b == y.b && x.h == y.h && x.n == y.n && x.G.x == y.G.x &&
         x.G.y == y.G.y && x.G.infinity == y.G.infinity;
}

TEST(GenerateCmCurve, LargeStartsGiveVerifiedRepeatableCurves) {
  const struct {
    unsigned bits;
    int32_t minBits;
    long offset;
  } cases[] = {{86, 60, 12345}, {86, 60, 987654321}, {160, 144, 4242}, {256, 240, 77}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const mpz_class start = PowerOfTwo(c.bits - 1) + c.offset;
    const LargeCurve curve = Generate(start, c.minBits);
    ExpectVerifiedCurve(curve, start, c.minBits);
    EXPECT_EQ(mpz_sizeinbase(curve.p.get_mpz_t(), 2), c.bits);
    EXPECT_TRUE(SameCurve(curve, Generate(start, c.minBits)));
    EXPECT_TRUE(SameCurve(curve, Generate(start, c.minBits, true)));

    // h*n is one of p's candidate orders.
    uint8_t D = 0;
    TOrderList list;
    bool ok = false;
    FindCmOrders(FromMpz(curve.p), D, list, ok);
    ASSERT_TRUE(ok);
    bool listed = false;
    for (const TBigInt* e :
         {&list.Order1, &list.Order2, &list.Order3, &list.Order4, &list.Order5, &list.Order6}) {
      listed = listed || (!e->Limbs.empty() && ToMpz(*e) == curve.h * curve.n);
    }
    EXPECT_TRUE(listed);

    // The prime found is never returned again when it is the start.
    const LargeCurve next = Generate(curve.p, c.minBits);
    EXPECT_GT(next.p, curve.p);
  }
}

// Below 2^(m-1) + 1 - 2*sqrt(2^(m-1)) no prime can carry an order of m bits; such starts
// are raised to that bound, so the search ends and gives the curve the unbounded search
// would have reached.
TEST(GenerateCmCurve, StartTooSmallForTheMinimumEndsWithALongEnoughOrder) {
  const LargeCurve curve = Generate(1, 60);
  ExpectVerifiedCurve(curve, 1, 60);
  const mpz_class bound = PowerOfTwo(59) + 1 - 2 * sqrt(PowerOfTwo(59));
  EXPECT_GE(curve.p + 1, bound);

  // Starts below 1 count as 0; with any of them the raised start is the same.
  const LargeCurve reference = Generate(1, 24);
  ExpectVerifiedCurve(reference, 1, 24);
  for (const TBigInt& start : {FromMpz(0), FromMpz(0, true), FromMpz(-12345), TBigInt{}}) {
    TBigInt p = start, a, b, h, n;
    TECPoint G;
    GenerateCmCurve(p, a, b, h, n, 24, G);
    EXPECT_EQ(ToMpz(p), reference.p);
    EXPECT_EQ(ToMpz(n), reference.n);
  }
}

// n is free of the primes below 10000, so it has at least 14 bits whatever the minimum.
TEST(GenerateCmCurve, TinyOrNonPositiveMinimumsActLikeFourteenBits) {
  const LargeCurve reference = Generate(1, 14);
  ExpectVerifiedCurve(reference, 1, 14);
  for (int32_t minBits : {-100, 0, 1, 2, 3}) {
    SCOPED_TRACE(minBits);
    EXPECT_TRUE(SameCurve(Generate(1, minBits), reference));
  }
}

}  // namespace
}  // namespace velmorax
