// Private helpers of the curve sources: the small integer values of the layer below and the
// point at infinity as a record.
#pragma once

#include "SmallValues.h"
#include "velmorax/EcCurve.h"

namespace velmorax::curve {

using namespace velmorax::values;

// P := the point at infinity, made as every point at infinity is (X = Y = 0).
inline void SetInfinity(TECPoint& P) {
  SetSmall(0, P.X);
  SetSmall(0, P.Y);
  P.Infinity = true;
}

}  // namespace velmorax::curve
