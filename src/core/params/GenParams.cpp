// The Gen Params sequence: start -> curve -> key pair.
#include "velmorax/GenParams.h"

#include <utility>

#include "velmorax/Random.h"

namespace velmorax {

// Needs result.Curve already set: stores X, then computes R as the multiple X·G on that curve,
// using its P and A.
void SetKeyPair(const TBigInt& X, TGenParams& result) {
  BigCopy(X, result.X);
  const TShapedCurve& curve = result.Curve;
  EcPointMultiply(curve.G, curve.P, curve.A, result.X, result.R);
}

void GenParams(const TBigInt& start, const TSearchOptions& options, TSearchControl* control,
               TGenParams& result, bool& ok) {
  // The set is built in a local and moved into result only on success, so a failed search leaves
  // result unchanged.
  TGenParams made;
  GenerateShapedCurve(start, options, control, made.Curve, ok);
  if (!ok) return;
  TBigInt X;
  RandomScalar(made.Curve.N, X);
  SetKeyPair(X, made);
  result = std::move(made);
}

}  // namespace velmorax
