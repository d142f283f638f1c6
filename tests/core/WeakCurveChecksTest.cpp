// The checks that name weak shapes, on curves the shaped search makes: each weak kind fails
// its own line, and the twist-security verdict agrees with a GMP factorisation of the twist's
// order (trial division below 2^20, then a probable-prime test on the rest).
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GmpOracle.h"
#include "velmorax/CurveChecks.h"
#include "velmorax/CurveShape.h"

namespace velmorax {
namespace {

using testing::FromMpz;
using testing::ToMpz;

TCurveParameters ParametersOf(const TShapedCurve& c) {
  TCurveParameters set;
  set.P = c.P;
  set.A = c.A;
  set.B = c.B;
  set.N = c.N;
  set.H = c.H;
  set.Gx = c.G.X;
  set.Gy = c.G.Y;
  set.HasH = true;
  return set;
}

TShapedCurve Make(unsigned bits, long offset, TWeakKind weak, uint64_t maxCofactor = 0) {
  TSearchOptions options;
  options.MinOrderBits = static_cast<int32_t>(bits) - 16;
  options.Weak = weak;
  options.MaxCofactor = maxCofactor;
  mpz_class start = 1;
  start <<= bits - 1;
  start += offset;
  TShapedCurve curve;
  bool ok = false;
  GenerateShapedCurve(FromMpz(start), options, nullptr, curve, ok);
  EXPECT_TRUE(ok);
  return curve;
}

// The bits of the twist's largest prime factor as the check can know it: exact when the
// part left after trial division is 1 or prime, else half the bits of that part.
bool TwistSecureByGmp(const TShapedCurve& c) {
  const mpz_class p = ToMpz(c.P);
  mpz_class rest = 2 * (p + 1) - ToMpz(c.H) * ToMpz(c.N);
  size_t largest = 0;
  for (unsigned long q = 2; q < (1ul << 20); ++q) {
    if (!mpz_divisible_ui_p(rest.get_mpz_t(), q)) continue;
    while (mpz_divisible_ui_p(rest.get_mpz_t(), q)) rest /= q;
    largest = mpz_sizeinbase(mpz_class(q).get_mpz_t(), 2);
  }
  const size_t wanted = (mpz_sizeinbase(p.get_mpz_t(), 2) + 1) / 2;
  if (rest != 1) {
    const size_t bits = mpz_sizeinbase(rest.get_mpz_t(), 2);
    largest = mpz_probab_prime_p(rest.get_mpz_t(), 30) != 0 ? bits : bits / 2;
  }
  return largest >= wanted;
}

TEST(WeakCurveChecks, EachWeakKindFailsItsOwnLine) {
  const struct {
    const char* name;
    TWeakKind weak;
    std::vector<TCurveCheck> failing;
  } cases[] = {
      {"anomalous", wkAnomalous, {ccNotAnomalous}},
      {"supersingular", wkSupersingular, {ccEmbeddingDegree, ccNotSupersingular}},
      {"small subgroup", wkSmallSubgroup, {ccSubgroupSize}},
      {"ordinary", wkNone, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TShapedCurve curve = Make(128, 4242, c.weak);
    std::vector<TCheckFinding> findings;
    CheckCurveParameters(ParametersOf(curve), 30, findings);
    ASSERT_EQ(findings.size(), kCurveCheckCount);
    std::vector<TCurveCheck> failing;
    for (const TCheckFinding& finding : findings) {
      EXPECT_EQ(finding.Check, static_cast<TCurveCheck>(&finding - findings.data()));
      if (finding.Verdict == vdFail) failing.push_back(finding.Check);
    }
    EXPECT_EQ(failing, c.failing);
  }
}

TEST(WeakCurveChecks, TwistSecurityAgreesWithAFactorisationOnGmp) {
  int secure = 0, insecure = 0;
  for (long offset = 1; offset <= 24; ++offset) {
    const TShapedCurve curve = Make(offset % 2 == 0 ? 96 : 160, offset * 7919, wkNone, 1);
    std::vector<TCheckFinding> findings;
    CheckCurveParameters(ParametersOf(curve), 30, findings);
    const TCheckFinding& twist = findings[ccTwistSecurity];
    const bool expected = TwistSecureByGmp(curve);
    EXPECT_EQ(twist.Verdict, expected ? vdPass : vdWarn) << ToMpz(curve.P).get_str();
    if (!expected) {
      EXPECT_TRUE(twist.Fault == cfTwistFactor || twist.Fault == cfTwistUnknown);
    }
    (expected ? secure : insecure)++;
  }
  // The table holds both verdicts, so both paths are checked.
  EXPECT_GT(secure, 0);
  EXPECT_GT(insecure, 0);
}

TEST(WeakCurveChecks, NeedTheCofactor) {
  TCurveParameters set = ParametersOf(Make(64, 5, wkNone));
  set.HasH = false;
  std::vector<TCheckFinding> findings;
  CheckCurveParameters(set, 30, findings);
  EXPECT_EQ(findings[ccNotSupersingular].Verdict, vdNotApplicable);
  EXPECT_EQ(findings[ccTwistSecurity].Verdict, vdNotApplicable);
  EXPECT_EQ(findings[ccSubgroupSize].Verdict, vdPass);
}

}  // namespace
}  // namespace velmorax
