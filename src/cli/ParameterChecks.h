// Checks of a parameter set that trust nothing about where it came from: every property the
// signatures rely on is tested with the library's arithmetic, and point arithmetic only runs
// on values that the checks before it have shown to be in range and on the curve.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ParameterFile.h"
#include "velmorax/EcCurve.h"

namespace velmorax {

enum TVerdict : uint8_t {
  vdPass,
  vdFail,
  vdNotRun,         // a check it depends on failed, so running it would prove nothing
  vdNotApplicable,  // the set lacks an optional value it needs (X, or R)
};

struct TCheckResult {
  std::string Name;  // the property, e.g. "G lies on the curve"
  TVerdict Verdict;
  std::string Detail;  // why it failed, was not run or does not apply; empty on a pass
};

// point := the affine point (x, y), copied.
void MakePoint(const TBigInt& x, const TBigInt& y, TECPoint& point);

// results := the verdict of every check on set, which holds at least p a b n h Gx Gy
// (X and R optional), in a fixed order. Primes are tested with kCheckPrimeRounds rounds.
void RunParameterChecks(const TParameterSet& set, std::vector<TCheckResult>& results);

// passed := no result is vdFail or vdNotRun.
void AllChecksPassed(const std::vector<TCheckResult>& results, bool& passed);

// The properties signing needs of a set holding p a b n Gx Gy X: p and n prime, a, b and G
// in range, a non-singular curve with G on it, n*G the point at infinity, X >= 1 and not a
// multiple of n. Throws EBadInput("<where>: <fault>") at the first that does not hold.
void RequireSigningParameters(const std::string& where, const TParameterSet& set);

// As RequireSigningParameters without X, plus R (Rx, Ry) in range and on the curve.
void RequireVerifyingParameters(const std::string& where, const TParameterSet& set);

}  // namespace velmorax
