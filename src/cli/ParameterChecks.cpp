#include "ParameterChecks.h"

#include <functional>
#include <initializer_list>

#include "CliError.h"
#include "PrimeTest.h"

namespace velmorax {

namespace {

// sign and verify only need to know the values will not send the arithmetic astray; the
// checker's 40 rounds are for certifying a set.
constexpr uint32_t kUsePrimeRounds = 16;

// The largest k for which n | p^k - 1 counts as a small embedding degree (pairing attacks
// move the discrete logarithm into GF(p^k)).
constexpr uint32_t kMaxEmbeddingDegree = 20;

struct TOutcome {
  bool Passed = true;
  std::string Detail;
};

void Fail(TOutcome& outcome, const std::string& detail) {
  outcome.Passed = false;
  outcome.Detail = detail;
}

void SetSmall(uint32_t value, TBigInt& a) {
  a.Sign = 1;
  a.Limbs.assign({1, value});
}

bool IsZero(const TBigInt& a) {
  return a.Limbs[0] == 1 && a.Limbs[1] == 0;
}

bool IsOne(const TBigInt& a) {
  return a.Limbs[0] == 1 && a.Limbs[1] == 1;
}

bool Equal(const TBigInt& a, const TBigInt& b) {
  return a.Sign == b.Sign && BigCompareAbs(a, b) == moEqual;
}

// Values read from a parameter file are never negative, so range means below p.
bool BelowP(const TBigInt& value, const TBigInt& p) {
  return value.Sign == 1 && BigCompareAbs(value, p) == moSmaller;
}

void CheckFieldPrime(const TParameterSet& set, uint32_t rounds, TOutcome& outcome) {
  TBigInt three;
  SetSmall(3, three);
  if (BigCompareAbs(set.P, three) != moGreater) {
    Fail(outcome, "p must be above 3 (y^2 = x^3 + a*x + b needs a field of characteristic > 3)");
    return;
  }
  bool prime = false;
  IsPrimeAnySize(set.P, rounds, prime);
  if (!prime) Fail(outcome, "p is not a prime");
}

void CheckOrderPrime(const TParameterSet& set, uint32_t rounds, TOutcome& outcome) {
  bool prime = false;
  IsPrimeAnySize(set.N, rounds, prime);
  if (!prime) Fail(outcome, "n is not a prime");
}

void CheckCoefficientsInRange(const TParameterSet& set, TOutcome& outcome) {
  if (!BelowP(set.A, set.P))
    Fail(outcome, "a is not below p");
  else if (!BelowP(set.B, set.P))
    Fail(outcome, "b is not below p");
}

void CheckPointInRange(const char* name, const TBigInt& x, const TBigInt& y, const TBigInt& p,
                       TOutcome& outcome) {
  if (!BelowP(x, p))
    Fail(outcome, std::string(name) + "x is not below p");
  else if (!BelowP(y, p))
    Fail(outcome, std::string(name) + "y is not below p");
}

void CheckNotSingular(const TParameterSet& set, TOutcome& outcome) {
  bool singular = true;
  IsSingularCurve(set.P, set.A, set.B, singular);
  if (singular) Fail(outcome, "4a^3 + 27b^2 = 0 (mod p): the curve is singular");
}

void CheckOnCurve(const char* name, const TBigInt& x, const TBigInt& y, const TParameterSet& set,
                  TOutcome& outcome) {
  TBigInt left, xSquared, xCubed, ax, partial, right;
  BigSquareMod(y, set.P, left);
  BigSquareMod(x, set.P, xSquared);
  BigMulMod(xSquared, x, set.P, xCubed);
  BigMulMod(set.A, x, set.P, ax);
  BigAddMod(xCubed, ax, set.P, partial);
  BigAddMod(partial, set.B, set.P, right);
  if (!Equal(left, right)) {
    Fail(outcome, std::string(name) + " does not satisfy y^2 = x^3 + a*x + b (mod p)");
  }
}

void CheckOrderAnnihilates(const char* name, const TBigInt& x, const TBigInt& y,
                           const TParameterSet& set, TOutcome& outcome) {
  TECPoint point, product;
  MakePoint(x, y, point);
  EcPointMultiply(point, set.P, set.A, set.N, product);
  if (!product.Infinity) Fail(outcome, std::string("n is not the order of ") + name);
}

void CheckHasseBound(const TParameterSet& set, TOutcome& outcome) {
  if (IsZero(set.H)) {
    Fail(outcome, "h must be at least 1");
    return;
  }
  // (p + 1 - h*n)^2 <= 4p is |p + 1 - h*n| <= 2*sqrt(p) without a square root.
  TBigInt one, order, pPlusOne, trace, traceSquared, fourP;
  SetSmall(1, one);
  BigMul(set.H, set.N, order);
  BigAdd(set.P, one, pPlusOne);
  BigSub(pPlusOne, order, trace);
  BigSquare(trace, traceSquared);
  BigCopy(set.P, fourP);
  BigMulSmallInPlace(fourP, 4);
  if (BigCompareAbs(traceSquared, fourP) == moGreater) {
    Fail(outcome, "|p + 1 - h*n| exceeds 2*sqrt(p): h*n cannot be the number of points");
  }
}

void CheckPublicKey(const TParameterSet& set, TOutcome& outcome) {
  TECPoint base, product;
  MakePoint(set.Gx, set.Gy, base);
  EcPointMultiply(base, set.P, set.A, set.X, product);
  if (product.Infinity) {
    Fail(outcome, "X*G is the point at infinity");
  } else if (!Equal(product.X, set.Rx) || !Equal(product.Y, set.Ry)) {
    Fail(outcome, "X*G differs from R");
  }
}

void CheckNotAnomalous(const TParameterSet& set, TOutcome& outcome) {
  if (BigCompareAbs(set.N, set.P) == moEqual) {
    Fail(outcome, "n = p: the curve is anomalous (logarithms are easy)");
  }
}

void CheckEmbeddingDegree(const TParameterSet& set, TOutcome& outcome) {
  TBigInt base, power, next;
  BigMod(set.P, set.N, base);
  BigCopy(base, power);
  for (uint32_t k = 1; k <= kMaxEmbeddingDegree; ++k) {
    if (IsOne(power)) {
      Fail(outcome, "n divides p^" + std::to_string(k) + " - 1 (embedding degree " +
                        std::to_string(k) + ")");
      return;
    }
    BigMulMod(power, base, set.N, next);
    BigCopy(next, power);
  }
}

void CheckPrivateKeyUsable(const TParameterSet& set, TOutcome& outcome) {
  TBigInt remainder;
  if (IsZero(set.X)) {
    Fail(outcome, "X must be at least 1");
    return;
  }
  BigMod(set.X, set.N, remainder);
  if (IsZero(remainder))
    Fail(outcome, "X is a multiple of n, so its public key is the point at infinity");
}

// index := the position of the new result. A check whose dependencies did not all pass is
// recorded as not run; `applies` false records it as not applicable with `reason`.
void RunCheck(std::vector<TCheckResult>& results, const std::string& name,
              std::initializer_list<size_t> dependencies, bool applies, const std::string& reason,
              const std::function<void(TOutcome&)>& body, size_t& index) {
  index = results.size();
  TCheckResult result{name, vdPass, ""};
  if (!applies) {
    result.Verdict = vdNotApplicable;
    result.Detail = reason;
    results.push_back(result);
    return;
  }
  std::string blocked;
  for (size_t dependency : dependencies) {
    if (results[dependency].Verdict == vdPass) continue;
    blocked += blocked.empty() ? "needs \"" : ", \"";
    blocked += results[dependency].Name + "\"";
  }
  if (!blocked.empty()) {
    result.Verdict = vdNotRun;
    result.Detail = blocked;
    results.push_back(result);
    return;
  }
  TOutcome outcome;
  body(outcome);
  result.Verdict = outcome.Passed ? vdPass : vdFail;
  result.Detail = outcome.Detail;
  results.push_back(result);
}

void Require(const std::string& where, const std::function<void(TOutcome&)>& body) {
  TOutcome outcome;
  body(outcome);
  if (!outcome.Passed) throw EBadInput(where + ": " + outcome.Detail);
}

void RequireCurveAndBase(const std::string& where, const TParameterSet& set) {
  Require(where, [&](TOutcome& o) { CheckFieldPrime(set, kUsePrimeRounds, o); });
  Require(where, [&](TOutcome& o) { CheckOrderPrime(set, kUsePrimeRounds, o); });
  Require(where, [&](TOutcome& o) { CheckCoefficientsInRange(set, o); });
  Require(where, [&](TOutcome& o) { CheckPointInRange("G", set.Gx, set.Gy, set.P, o); });
  Require(where, [&](TOutcome& o) { CheckNotSingular(set, o); });
  Require(where, [&](TOutcome& o) { CheckOnCurve("G", set.Gx, set.Gy, set, o); });
  Require(where, [&](TOutcome& o) { CheckOrderAnnihilates("G", set.Gx, set.Gy, set, o); });
}

}  // namespace

void MakePoint(const TBigInt& x, const TBigInt& y, TECPoint& point) {
  BigCopy(x, point.X);
  BigCopy(y, point.Y);
  point.Infinity = false;
}

void RunParameterChecks(const TParameterSet& set, std::vector<TCheckResult>& results) {
  results.clear();
  const bool hasR = HasField(set, pfRx);
  const bool hasX = HasField(set, pfX);
  const std::string noR = "no public key R (Rx, Ry) in the parameter set";
  size_t pPrime, nPrime, coefficients, gRange, rRange, gOnCurve, rOnCurve, unused;

  RunCheck(
      results, "p is a prime above 3", {}, true, "",
      [&](TOutcome& o) { CheckFieldPrime(set, kCheckPrimeRounds, o); }, pPrime);
  RunCheck(
      results, "n is a prime", {}, true, "",
      [&](TOutcome& o) { CheckOrderPrime(set, kCheckPrimeRounds, o); }, nPrime);
  RunCheck(
      results, "a and b lie in 0 .. p-1", {}, true, "",
      [&](TOutcome& o) { CheckCoefficientsInRange(set, o); }, coefficients);
  RunCheck(
      results, "Gx and Gy lie in 0 .. p-1", {}, true, "",
      [&](TOutcome& o) { CheckPointInRange("G", set.Gx, set.Gy, set.P, o); }, gRange);
  RunCheck(
      results, "Rx and Ry lie in 0 .. p-1", {}, hasR, noR,
      [&](TOutcome& o) { CheckPointInRange("R", set.Rx, set.Ry, set.P, o); }, rRange);
  RunCheck(
      results, "the curve is not singular", {pPrime, coefficients}, true, "",
      [&](TOutcome& o) { CheckNotSingular(set, o); }, unused);
  RunCheck(
      results, "G lies on the curve", {pPrime, coefficients, gRange}, true, "",
      [&](TOutcome& o) { CheckOnCurve("G", set.Gx, set.Gy, set, o); }, gOnCurve);
  RunCheck(
      results, "R lies on the curve", {pPrime, coefficients, rRange}, hasR, noR,
      [&](TOutcome& o) { CheckOnCurve("R", set.Rx, set.Ry, set, o); }, rOnCurve);
  RunCheck(
      results, "n*G is the point at infinity", {nPrime, gOnCurve}, true, "",
      [&](TOutcome& o) { CheckOrderAnnihilates("G", set.Gx, set.Gy, set, o); }, unused);
  RunCheck(
      results, "n*R is the point at infinity", {nPrime, rOnCurve}, hasR, noR,
      [&](TOutcome& o) { CheckOrderAnnihilates("R", set.Rx, set.Ry, set, o); }, unused);
  RunCheck(
      results, "h*n lies in the Hasse interval around p + 1", {}, true, "",
      [&](TOutcome& o) { CheckHasseBound(set, o); }, unused);
  RunCheck(
      results, "R = X*G", {gOnCurve, rRange}, hasX && hasR,
      hasR ? "no private key X in the parameter set" : noR,
      [&](TOutcome& o) { CheckPublicKey(set, o); }, unused);
  RunCheck(
      results, "n differs from p (the curve is not anomalous)", {}, true, "",
      [&](TOutcome& o) { CheckNotAnomalous(set, o); }, unused);
  RunCheck(
      results,
      "no small embedding degree (n divides no p^k - 1 for k <= " +
          std::to_string(kMaxEmbeddingDegree) + ")",
      {nPrime}, true, "", [&](TOutcome& o) { CheckEmbeddingDegree(set, o); }, unused);
}

void AllChecksPassed(const std::vector<TCheckResult>& results, bool& passed) {
  passed = true;
  for (const TCheckResult& result : results) {
    if (result.Verdict == vdFail || result.Verdict == vdNotRun) passed = false;
  }
}

void RequireSigningParameters(const std::string& where, const TParameterSet& set) {
  RequireCurveAndBase(where, set);
  Require(where, [&](TOutcome& o) { CheckPrivateKeyUsable(set, o); });
}

void RequireVerifyingParameters(const std::string& where, const TParameterSet& set) {
  RequireCurveAndBase(where, set);
  Require(where, [&](TOutcome& o) { CheckPointInRange("R", set.Rx, set.Ry, set.P, o); });
  Require(where, [&](TOutcome& o) { CheckOnCurve("R", set.Rx, set.Ry, set, o); });
}

}  // namespace velmorax
