// Scalar multiples in Jacobian coordinates: the same double-and-add steps as the affine
// definition, with the one modular inverse moved to the end.
#pragma once

#include <string>

#include "velmorax/EcCurve.h"

namespace velmorax::jacobian {

// R := the multiple of the finite point P given by bits (binary text of at least two
// digits, most significant first), exactly as the affine double-and-add would give it.
// Returns false, leaving R untouched, when this route cannot decide the result: p even or
// below 3, or a final Z without inverse (p not prime); the caller then takes the affine route.
bool Multiply(const TECPoint& P, const TBigInt& p, const TBigInt& a, const std::string& bits,
              TECPoint& R);

}  // namespace velmorax::jacobian
