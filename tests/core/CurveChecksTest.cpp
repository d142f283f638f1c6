// The parameter checks against an independent model: on random small curves whose points
// are counted one by one (CurveOracle.h), every verdict of CheckCurveParameters is the
// one the counted group order implies, for the true set and for sets with one value wrong.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CurveOracle.h"
#include "velmorax/CurveChecks.h"

namespace velmorax {
namespace {

using namespace velmorax::testing;

TBigInt Big(uint64_t v) {
  TBigInt a;
  DecimalStringToBig(std::to_string(v), a);
  return a;
}

uint64_t LargestPrimeFactor(uint64_t v) {
  uint64_t largest = 1;
  for (uint64_t d = 2; d * d <= v; ++d) {
    while (v % d == 0) {
      largest = d;
      v /= d;
    }
  }
  return v > 1 ? v : largest;
}

// A counted curve with a base point of prime order n and a key pair.
struct TCountedSet {
  uint64_t P, A, B, N, H, X;
  SmallPoint G, R;
};

// true when one was found for the prime p (a non-singular curve with a point of order n).
bool MakeCountedSet(uint64_t p, std::mt19937_64& random, TCountedSet& set) {
  const ResidueTable residues(p);
  set.P = p;
  set.A = random() % p;
  set.B = random() % p;
  if ((4 * ModPow(set.A, 3, p) + 27 * set.B % p * set.B) % p == 0) return false;
  const uint64_t order = CountPoints(residues, set.A, set.B);
  set.N = LargestPrimeFactor(order);
  set.H = order / set.N;
  for (uint64_t x = random() % p, tries = 0; tries < p; x = (x + 1) % p, ++tries) {
    const uint64_t f = (x * x % p * x + set.A * x + set.B) % p;
    if (residues.Symbol(f) < 0) continue;
    SmallPoint Q{x, f == 0 ? 0 : SmallSqrt(f, p), false};
    set.G = SmallMultiply(Q, set.H, p, set.A);
    if (set.G.infinity) continue;
    set.X = 1 + random() % (set.N - 1 == 0 ? 1 : set.N - 1);
    set.R = SmallMultiply(set.G, set.X, p, set.A);
    return !set.R.infinity;
  }
  return false;
}

void ToParameters(const TCountedSet& set, TCurveParameters& parameters) {
  parameters.P = Big(set.P);
  parameters.A = Big(set.A);
  parameters.B = Big(set.B);
  parameters.N = Big(set.N);
  parameters.H = Big(set.H);
  parameters.Gx = Big(set.G.x);
  parameters.Gy = Big(set.G.y);
  parameters.X = Big(set.X);
  parameters.Rx = Big(set.R.x);
  parameters.Ry = Big(set.R.y);
  parameters.HasH = parameters.HasX = parameters.HasR = true;
}

bool EmbeddingDegreeUpTo20(uint64_t p, uint64_t n) {
  uint64_t power = p % n;
  for (int k = 1; k <= 20; ++k) {
    if (power == 1) return true;
    power = power * (p % n) % n;
  }
  return false;
}

bool InHasseInterval(uint64_t p, uint64_t order) {
  const int64_t trace = static_cast<int64_t>(p + 1) - static_cast<int64_t>(order);
  return static_cast<uint64_t>(trace * trace) <= 4 * p;
}

TEST(CurveChecks, EveryVerdictFollowsFromTheCountedGroupOrder) {
  std::mt19937_64 random(20261216);
  int checked = 0;
  int signable = 0;
  while (checked < 40) {
    uint64_t p = 1000 + random() % 300000;
    while (!IsSmallPrime(p)) ++p;
    TCountedSet set;
    if (!MakeCountedSet(p, random, set)) continue;
    ++checked;
    SCOPED_TRACE("p=" + std::to_string(p) + " a=" + std::to_string(set.A) +
                 " b=" + std::to_string(set.B) + " n=" + std::to_string(set.N));
    TCurveParameters parameters;
    ToParameters(set, parameters);
    std::vector<TCheckFinding> findings;
    CheckCurveParameters(parameters, kCertifyPrimeRounds, findings);
    ASSERT_EQ(findings.size(), kCurveCheckCount);
    for (TCurveCheck check : {ccFieldPrime, ccOrderPrime, ccCoefficients, ccBaseInRange,
                              ccKeyInRange, ccNotSingular, ccBaseOnCurve, ccKeyOnCurve, ccBaseOrder,
                              ccKeyOrder, ccHasseBound, ccPublicKey, ccPrivateKeyReduced}) {
      EXPECT_EQ(findings[check].Verdict, vdPass) << "check " << int(check);
    }
    EXPECT_EQ(findings[ccNotAnomalous].Verdict, set.N == p ? vdFail : vdPass);
    EXPECT_EQ(findings[ccEmbeddingDegree].Verdict,
              EmbeddingDegreeUpTo20(p, set.N) ? vdFail : vdPass);
    EXPECT_EQ(findings[ccOrderSize].Verdict, vdWarn);

    // A cofactor one too large: the Hasse check answers as the interval says.
    TCurveParameters wrongH = parameters;
    wrongH.H = Big(set.H + 1);
    CheckCurveParameters(wrongH, kCertifyPrimeRounds, findings);
    EXPECT_EQ(findings[ccHasseBound].Verdict,
              InHasseInterval(p, (set.H + 1) * set.N) ? vdPass : vdFail);

    // Another prime as n: n*G is not O, and the fault says which kind.
    uint64_t other = set.N + 1;
    while (!IsSmallPrime(other)) ++other;
    TCurveParameters wrongN = parameters;
    wrongN.N = Big(other);
    CheckCurveParameters(wrongN, kCertifyPrimeRounds, findings);
    EXPECT_EQ(findings[ccBaseOrder].Verdict, vdFail);
    EXPECT_EQ(findings[ccBaseOrder].Fault, set.G.y == 0 ? cfPointOfOrderTwo : cfNotAnnihilated);

    // Signing refuses an n below 16 bits by name and takes every other counted set.
    TCheckFinding first;
    CheckSigningParameters(parameters, first);
    if (set.N < (1u << 15)) {
      EXPECT_EQ(first.Fault, cfOrderTooSmall);
    } else {
      EXPECT_EQ(first.Verdict, vdPass) << "fault " << int(first.Fault);
      ++signable;
    }
  }
  EXPECT_GT(signable, 0);
}

TEST(CurveChecks, ValuesBeyondTheLimitAreRefusedBeforeAnyArithmetic) {
  TCurveParameters parameters;
  DecimalStringToBig(std::string(400, '9'), parameters.P);  // 1329 bits
  DecimalStringToBig(std::string(400, '7'), parameters.N);
  for (TBigInt* value : {&parameters.A, &parameters.B, &parameters.Gx, &parameters.Gy}) {
    *value = Big(1);
  }
  std::vector<TCheckFinding> findings;
  CheckCurveParameters(parameters, kCertifyPrimeRounds, findings);
  EXPECT_EQ(findings[ccFieldPrime].Fault, cfTooManyBits);
  EXPECT_EQ(findings[ccFieldPrime].Number, 1329u);
  EXPECT_EQ(findings[ccOrderPrime].Fault, cfTooManyBits);
  EXPECT_EQ(findings[ccBaseOrder].Verdict, vdNotRun);
  EXPECT_EQ(findings[ccEmbeddingDegree].Verdict, vdNotRun);
}

}  // namespace
}  // namespace velmorax
