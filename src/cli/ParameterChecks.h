// The parameter checks of the core, worded for the command line: a name per check, a detail
// per fault, and the refusals of sign and verify as one line each.
#pragma once

#include <string>
#include <vector>

#include "ParameterFile.h"
#include "velmorax/CurveChecks.h"
#include "velmorax/EcCurve.h"

namespace velmorax {

struct TCheckResult {
  std::string Name;  // the property, e.g. "G lies on the curve"
  TVerdict Verdict;
  std::string Detail;  // why it failed, warns, was not run or does not apply; empty on a pass
};

// point := the affine point (x, y), copied.
void MakePoint(const TBigInt& x, const TBigInt& y, TECPoint& point);

// parameters := the values of set, with h, X and R flagged as present or not.
void ToCurveParameters(const TParameterSet& set, TCurveParameters& parameters);

// results := the verdict of every check on set, which holds at least p a b n h Gx Gy
// (X and R optional), in the core's fixed order, primes tested with kCertifyPrimeRounds.
void RunParameterChecks(const TParameterSet& set, std::vector<TCheckResult>& results);

// passed := no result is vdFail or vdNotRun, and none is vdWarn when warningsFail.
void AllChecksPassed(const std::vector<TCheckResult>& results, bool warningsFail, bool& passed);

// Throws EBadInput("<where>: <fault>") at the first property signing needs that does not
// hold (see CheckSigningParameters); set holds p a b n Gx Gy X.
void RequireSigningParameters(const std::string& where, const TParameterSet& set);

// As RequireSigningParameters for verifying (CheckVerifyingParameters); set holds p a b n
// Gx Gy Rx Ry.
void RequireVerifyingParameters(const std::string& where, const TParameterSet& set);

}  // namespace velmorax
