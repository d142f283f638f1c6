/*
 * Puts the core's curve checks into command-line words. ToCurveParameters copies a parameter set
 * into the core's record and flags which optional values are present. RunParameterChecks runs
 * every check and turns each finding into a name, a verdict and a sentence through CheckName and
 * Describe, and AllChecksPassed reduces that list to one yes or no. The two Require functions run
 * the signing or verifying precondition and throw its failure as one message.
 */
#include "ParameterChecks.h"

#include "CliError.h"

namespace velmorax {

namespace {

// Each name states the property that holds on a pass, so a result reads as the claim that was
// tested.
const char* CheckName(TCurveCheck check) {
  switch (check) {
    case ccFieldPrime:
      return "p is a prime above 3";
    case ccOrderPrime:
      return "n is a prime";
    case ccCoefficients:
      return "a and b lie in 0 .. p-1";
    case ccBaseInRange:
      return "Gx and Gy lie in 0 .. p-1";
    case ccKeyInRange:
      return "Rx and Ry lie in 0 .. p-1";
    case ccNotSingular:
      return "the curve is not singular";
    case ccBaseOnCurve:
      return "G lies on the curve";
    case ccKeyOnCurve:
      return "R lies on the curve";
    case ccBaseOrder:
      return "n*G is the point at infinity";
    case ccKeyOrder:
      return "n*R is the point at infinity";
    case ccHasseBound:
      return "h*n lies in the Hasse interval around p + 1";
    case ccPublicKey:
      return "R = X*G";
    case ccNotAnomalous:
      return "n differs from p (the curve is not anomalous)";
    case ccEmbeddingDegree:
      return "no small embedding degree (n divides no p^k - 1 for k <= 20)";
    case ccOrderSize:
      return "n has at least 60 bits";
    case ccPrivateKeyReduced:
      return "X lies in 1 .. n-1";
  }
  // Reached only for a value that is none of the listed checks.
  return "?";
}

const char* ValueName(TCurveValue value) {
  // Indexed directly by TCurveValue, so this list's order has to follow that enum's values.
  static const char* const names[] = {"p", "a", "b", "n", "h", "Gx", "Gy", "X", "Rx", "Ry"};
  return names[value];
}

// The point whose x coordinate names it: G for Gx, R for Rx.
std::string PointName(TCurveValue value) {
  // Only Rx names R; every other value, Gx included, names G.
  return value == cxRx ? "R" : "G";
}

std::string Describe(const TCheckFinding& finding, const TCurveParameters& set) {
  const std::string value = ValueName(finding.Value);
  // Number means a bit count for cfTooManyBits and cfOrderTooSmall, and a degree for
  // cfEmbeddingDegree.
  const std::string bits = std::to_string(finding.Number);
  switch (finding.Fault) {
    case cfNone:
      return "";
    case cfTooManyBits:
      return value + " has " + bits + " bits; at most " + std::to_string(kMaxCurveValueBits) +
             " are accepted (the generator makes fields of up to 1024 bits)";
    case cfFieldTooSmall:
      return "p must be above 3 (y^2 = x^3 + a*x + b needs a field of characteristic > 3)";
    case cfNotPrime:
      return value + " is not a prime";
    case cfOrderTooSmall: {
      std::string decimal;
      BigToDecimalString(set.N, decimal);
      // A warning only notes how small the group is; a failure gives n in decimal and the bit
      // count that signing needs.
      if (finding.Verdict == vdWarn) {
        return "n has only " + bits + " bits; discrete logarithms in so small a group are easy";
      }
      return "n = " + decimal + " has only " + bits +
             " bits; signatures need a prime n of at least " +
             std::to_string(kMinSigningOrderBits) + " bits";
    }
    case cfNotBelowP:
      return value + " is not below p";
    case cfSingular:
      return "4a^3 + 27b^2 = 0 (mod p): the curve is singular";
    case cfNotOnCurve:
      return PointName(finding.Value) + " does not satisfy y^2 = x^3 + a*x + b (mod p)";
    case cfPointOfOrderTwo:
      // A point with y = 0 is its own negative, so twice the point is infinity.
      return PointName(finding.Value) + " has y = 0, so its order is 2, not n";
    case cfNotAnnihilated:
      return "n is not the order of " + PointName(finding.Value);
    case cfCofactorZero:
      return "h must be at least 1";
    case cfOutsideHasse:
      return "|p + 1 - h*n| exceeds 2*sqrt(p): h*n cannot be the number of points";
    case cfPublicKeyInfinity:
      return "X*G is the point at infinity";
    case cfPublicKeyDiffers:
      return "X*G differs from R";
    case cfAnomalous:
      return "n = p: the curve is anomalous (logarithms are easy)";
    case cfEmbeddingDegree:
      // With Number 2 this reads "n divides p^2 - 1 (embedding degree 2)".
      return "n divides p^" + bits + " - 1 (embedding degree " + bits + ")";
    case cfPrivateKeyZero:
      return "X must be at least 1";
    case cfPrivateKeyMultiple:
      return "X is a multiple of n, so its public key is the point at infinity";
    case cfPrivateKeyAboveN:
      return "X is not below n; it acts as X mod n, which is what a key should hold";
    case cfMissing:
      // Rx stands for the whole point R, cxX for the private key, and any other value for the
      // cofactor.
      if (finding.Value == cxRx) return "no public key R (Rx, Ry) in the parameter set";
      return std::string("no ") + (finding.Value == cxX ? "private key X" : "cofactor h") +
             " in the parameter set";
    case cfBlocked: {
      std::string blocked;
      // With two blockers this builds: needs "n is a prime", "G lies on the curve".
      for (TCurveCheck check : finding.BlockedBy) {
        blocked += blocked.empty() ? "needs \"" : ", \"";
        blocked += std::string(CheckName(check)) + "\"";
      }
      return blocked;
    }
  }
  return "";
}

void Require(const std::string& where, const TCheckFinding& first, const TCurveParameters& set) {
  // Only vdFail throws; any other verdict lets the command go on.
  if (first.Verdict == vdFail) throw EBadInput(where + ": " + Describe(first, set));
}

}  // namespace

void MakePoint(const TBigInt& x, const TBigInt& y, TECPoint& point) {
  BigCopy(x, point.X);
  BigCopy(y, point.Y);
  point.Infinity = false;
}

void ToCurveParameters(const TParameterSet& set, TCurveParameters& parameters) {
  // Absent fields are empty records; the core reads only what the flags and its checks allow.
  const auto copy = [&](TParameterField field, const TBigInt& from, TBigInt& to) {
    // A field missing from set is left as it was in parameters, not copied.
    if (HasField(set, field)) BigCopy(from, to);
  };
  copy(pfP, set.P, parameters.P);
  copy(pfA, set.A, parameters.A);
  copy(pfB, set.B, parameters.B);
  copy(pfN, set.N, parameters.N);
  copy(pfH, set.H, parameters.H);
  copy(pfGx, set.Gx, parameters.Gx);
  copy(pfGy, set.Gy, parameters.Gy);
  copy(pfX, set.X, parameters.X);
  copy(pfRx, set.Rx, parameters.Rx);
  copy(pfRy, set.Ry, parameters.Ry);
  parameters.HasH = HasField(set, pfH);
  parameters.HasX = HasField(set, pfX);
  // R counts as present only when both coordinates are; a lone Rx or Ry gives HasR false.
  parameters.HasR = HasField(set, pfRx) && HasField(set, pfRy);
}

void RunParameterChecks(const TParameterSet& set, std::vector<TCheckResult>& results) {
  TCurveParameters parameters;
  ToCurveParameters(set, parameters);
  std::vector<TCheckFinding> findings;
  CheckCurveParameters(parameters, kCertifyPrimeRounds, findings);
  results.clear();
  for (const TCheckFinding& finding : findings) {
    // Findings keep the core's order; Describe receives the converted parameters so that it can
    // print n.
    results.push_back({CheckName(finding.Check), finding.Verdict, Describe(finding, parameters)});
  }
}

void AllChecksPassed(const std::vector<TCheckResult>& results, bool warningsFail, bool& passed) {
  passed = true;
  for (const TCheckResult& result : results) {
    // vdNotRun counts as a failure, so a check that was skipped never lets the set pass; an empty
    // list passes.
    if (result.Verdict == vdFail || result.Verdict == vdNotRun) passed = false;
    if (result.Verdict == vdWarn && warningsFail) passed = false;
  }
}

void RequireSigningParameters(const std::string& where, const TParameterSet& set) {
  TCurveParameters parameters;
  ToCurveParameters(set, parameters);
  TCheckFinding first;
  CheckSigningParameters(parameters, first);
  Require(where, first, parameters);
}

void RequireVerifyingParameters(const std::string& where, const TParameterSet& set) {
  TCurveParameters parameters;
  ToCurveParameters(set, parameters);
  TCheckFinding first;
  CheckVerifyingParameters(parameters, first);
  Require(where, first, parameters);
}

}  // namespace velmorax
