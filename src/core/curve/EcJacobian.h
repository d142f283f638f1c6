// Scalar multiples in Jacobian coordinates on the field engine, for public scalars and points
// (variable time: the steps depend on the scalar's digits). A constant-time routine for
// secret scalars is to sit beside these with the same arguments.
#pragma once

#include "velmorax/EcCurve.h"

namespace velmorax::jacobian {

// R := |k| * P for a finite P and |k| >= 2 by a width-w NAF of k, exactly the affine point the
// affine double-and-add gives for an odd prime p. Returns false, leaving R untouched, when
// this route cannot decide the result: p even, below 3 or too long for the field engine, or
// a Z without inverse (p not prime); the caller then takes the affine route.
bool MultiplyVariableTime(const TECPoint& P, const TBigInt& p, const TBigInt& a, const TBigInt& k,
                          TECPoint& R);

// R := |k1| * P1 + |k2| * P2 for finite P1, P2 and any scalars (a zero one adds O) in one pass
// over both scalars' NAFs (interleaved, one shared doubling per bit); for an odd prime p and
// both points on one nonsingular curve, the same point as the two multiples added in affine
// form. Returns false as MultiplyVariableTime does (a point on a singular curve too). R may
// be P1 or P2.
bool MultiplyJointVariableTime(const TECPoint& P1, const TBigInt& k1, const TECPoint& P2,
                               const TBigInt& k2, const TBigInt& p, const TBigInt& a, TECPoint& R);

}  // namespace velmorax::jacobian
