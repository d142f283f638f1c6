#include "velmorax/CurveChecks.h"

#include <functional>
#include <initializer_list>

#include "CurveProperties.h"

namespace velmorax {

using namespace velmorax::curve;

namespace {

using TTest = std::function<void(TCheckFinding&)>;

// Appends the finding of check: not applicable when the set lacks `missing` (applies false),
// not run when a dependency did not pass (a warning counts as passed), else test's result.
void Record(std::vector<TCheckFinding>& findings, TCurveCheck check,
            std::initializer_list<TCurveCheck> dependencies, bool applies, TCurveValue missing,
            const TTest& test) {
  TCheckFinding finding;
  finding.Check = check;
  if (!applies) {
    finding.Verdict = vdNotApplicable;
    finding.Fault = cfMissing;
    finding.Value = missing;
  } else {
    for (TCurveCheck dependency : dependencies) {
      const TVerdict verdict = findings[dependency].Verdict;
      if (verdict != vdPass && verdict != vdWarn) finding.BlockedBy.push_back(dependency);
    }
    if (finding.BlockedBy.empty()) {
      test(finding);
    } else {
      finding.Verdict = vdNotRun;
      finding.Fault = cfBlocked;
    }
  }
  findings.push_back(finding);
}

// first := the first failing test's finding, or a pass when none fails.
void FirstFault(std::initializer_list<std::pair<TCurveCheck, TTest>> tests, TCheckFinding& first) {
  for (const auto& [check, test] : tests) {
    first = TCheckFinding();
    first.Check = check;
    test(first);
    if (first.Verdict == vdFail) return;
  }
  first = TCheckFinding();
}

}  // namespace

void CheckCurveParameters(const TCurveParameters& set, uint32_t rounds,
                          std::vector<TCheckFinding>& findings) {
  findings.clear();
  findings.reserve(kCurveCheckCount);
  const TCurveParameters& s = set;
  // The R checks stand for the whole key pair when X is given without R.
  const TCurveValue noKey = set.HasR ? cxX : cxRx;
  Record(findings, ccFieldPrime, {}, true, cxP,
         [&](TCheckFinding& f) { TestFieldPrime(s, rounds, f); });
  Record(findings, ccOrderPrime, {}, true, cxN,
         [&](TCheckFinding& f) { TestOrderPrime(s, rounds, 0, f); });
  Record(findings, ccCoefficients, {}, true, cxA,
         [&](TCheckFinding& f) { TestCoefficients(s, f); });
  Record(findings, ccBaseInRange, {}, true, cxGx,
         [&](TCheckFinding& f) { TestPointInRange(cxGx, s.Gx, s.Gy, s, f); });
  Record(findings, ccKeyInRange, {}, set.HasR, cxRx,
         [&](TCheckFinding& f) { TestPointInRange(cxRx, s.Rx, s.Ry, s, f); });
  Record(findings, ccNotSingular, {ccFieldPrime, ccCoefficients}, true, cxP,
         [&](TCheckFinding& f) { TestNotSingular(s, f); });
  Record(findings, ccBaseOnCurve, {ccFieldPrime, ccCoefficients, ccBaseInRange}, true, cxGx,
         [&](TCheckFinding& f) { TestOnCurve(cxGx, s.Gx, s.Gy, s, f); });
  Record(findings, ccKeyOnCurve, {ccFieldPrime, ccCoefficients, ccKeyInRange}, set.HasR, cxRx,
         [&](TCheckFinding& f) { TestOnCurve(cxRx, s.Rx, s.Ry, s, f); });
  Record(findings, ccBaseOrder, {ccOrderPrime, ccBaseOnCurve}, true, cxGx,
         [&](TCheckFinding& f) { TestAnnihilated(cxGx, s.Gx, s.Gy, s, f); });
  Record(findings, ccKeyOrder, {ccOrderPrime, ccKeyOnCurve}, set.HasR, cxRx,
         [&](TCheckFinding& f) { TestAnnihilated(cxRx, s.Rx, s.Ry, s, f); });
  // The sizes of p and n bound h*n's cost; a negative trace squared is no risk.
  Record(findings, ccHasseBound, {}, set.HasH, cxH,
         [&](TCheckFinding& f) { TestHasseBound(s, f); });
  // With n proven to be G's order, X*G is (X mod n)*G, which bounds the work by n's size.
  const bool reduceX = findings[ccBaseOrder].Verdict == vdPass;
  Record(findings, ccPublicKey, {ccBaseOnCurve, ccKeyInRange}, set.HasX && set.HasR, noKey,
         [&](TCheckFinding& f) { TestPublicKey(s, reduceX, f); });
  Record(findings, ccNotAnomalous, {}, true, cxN,
         [&](TCheckFinding& f) { TestNotAnomalous(s, f); });
  Record(findings, ccEmbeddingDegree, {ccOrderPrime}, true, cxN,
         [&](TCheckFinding& f) { TestEmbeddingDegree(s, f); });
  Record(findings, ccOrderSize, {}, true, cxN,
         [&](TCheckFinding& f) { TestOrderSize(s, kRecommendedOrderBits, true, f); });
  Record(findings, ccPrivateKeyReduced, {ccOrderPrime}, set.HasX, cxX,
         [&](TCheckFinding& f) { TestPrivateKeyReduced(s, f); });
}

void CurveChecksPassed(const std::vector<TCheckFinding>& findings, bool warningsFail,
                       bool& passed) {
  passed = true;
  for (const TCheckFinding& finding : findings) {
    if (finding.Verdict == vdFail || finding.Verdict == vdNotRun) passed = false;
    if (finding.Verdict == vdWarn && warningsFail) passed = false;
  }
}

namespace {

// The properties of p, n, a, b and G that signing and verifying share, first fault first.
void CheckCurveAndBase(const TCurveParameters& s, TCheckFinding& first) {
  FirstFault(
      {
          {ccFieldPrime, [&](TCheckFinding& f) { TestFieldPrime(s, kUsePrimeRounds, f); }},
          {ccOrderPrime,
           [&](TCheckFinding& f) { TestOrderPrime(s, kUsePrimeRounds, kMinSigningOrderBits, f); }},
          {ccCoefficients, [&](TCheckFinding& f) { TestCoefficients(s, f); }},
          {ccBaseInRange, [&](TCheckFinding& f) { TestPointInRange(cxGx, s.Gx, s.Gy, s, f); }},
          {ccNotSingular, [&](TCheckFinding& f) { TestNotSingular(s, f); }},
          {ccBaseOnCurve, [&](TCheckFinding& f) { TestOnCurve(cxGx, s.Gx, s.Gy, s, f); }},
          {ccBaseOrder, [&](TCheckFinding& f) { TestAnnihilated(cxGx, s.Gx, s.Gy, s, f); }},
      },
      first);
}

}  // namespace

void CheckSigningParameters(const TCurveParameters& s, TCheckFinding& first) {
  CheckCurveAndBase(s, first);
  if (first.Verdict != vdPass) return;
  FirstFault({{ccPrivateKeyReduced, [&](TCheckFinding& f) { TestPrivateKeyUsable(s, f); }}}, first);
}

void CheckVerifyingParameters(const TCurveParameters& s, TCheckFinding& first) {
  CheckCurveAndBase(s, first);
  if (first.Verdict != vdPass) return;
  FirstFault(
      {
          {ccKeyInRange, [&](TCheckFinding& f) { TestPointInRange(cxRx, s.Rx, s.Ry, s, f); }},
          {ccKeyOnCurve, [&](TCheckFinding& f) { TestOnCurve(cxRx, s.Rx, s.Ry, s, f); }},
      },
      first);
}

}  // namespace velmorax
