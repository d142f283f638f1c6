// Scalar multiples for secret scalars (the private key, the nonce): projective points with
// the complete addition formulas of Renes, Costello and Batina (2016) for y^2 = x^3 + ax + b
// with any a, fixed windows whose table is read in full, and a number of steps set by the
// bit length of the group order. The variable-time EcPointMultiply stays for public scalars.
#pragma once

#include <array>
#include <cstdint>

#include "ConstantTimeField.h"
#include "velmorax/BigInt.h"
#include "velmorax/EcCurve.h"

namespace velmorax::curve {

using field::SecretResidue;
using field::SecretWord;

// (X : Y : Z) with x = X/Z, y = Y/Z; the point at infinity is (0 : 1 : 0).
struct ProjectivePoint {
  SecretResidue X, Y, Z;
};

// (X : Y : Z) with x = X/Z^2, y = Y/Z^3, where doubling is cheapest; O is (t^2 : t^3 : 0).
struct JacobianPoint {
  SecretResidue X, Y, Z;
};

class ConstantTimeCurve {
 public:
  // The curve through the affine point P with coefficient a over GF(p) (b follows from P);
  // false when p is not odd and at least 3, longer than the field serves, or P is infinite.
  bool Initialise(const TBigInt& p, const TBigInt& a, const TECPoint& P);

  const field::ConstantTimeField& Field() const { return field_; }
  // R := the affine point P (public coordinates, read modulo p).
  void FromAffine(const TECPoint& P, ProjectivePoint& R) const;
  void SetInfinity(ProjectivePoint& R) const;

  // R := P + Q for any two points of an odd-order subgroup, doubling and the point at
  // infinity included (algorithm 1); R may be P or Q.
  void Add(const ProjectivePoint& P, const ProjectivePoint& Q, ProjectivePoint& R) const;
  // R := 2P (algorithm 3); R may be P.
  void Double(const ProjectivePoint& P, ProjectivePoint& R) const;

  // R := 2P in Jacobian coordinates (2M + 8S): exact for every point of a non-singular
  // curve, O and points of order two included; R may be P.
  void DoubleJacobian(const JacobianPoint& P, JacobianPoint& R) const;
  // Conversions that keep O a valid point: (0 : 1 : 0) becomes (1 : 1 : 0) by mask.
  void ToJacobian(const ProjectivePoint& P, JacobianPoint& R) const;
  void ToProjective(const JacobianPoint& P, ProjectivePoint& R) const;

  // R := k * P for the scalar k in scalar[0 .. ceil(bits / 64)) (little-endian words, its
  // bits from position bits on ignored), in fixed windows: the operations and addresses
  // depend on bits and the curve only. R may not be P.
  void Multiply(const ProjectivePoint& P, const SecretWord* scalar, uint32_t bits,
                ProjectivePoint& R) const;

  // x, y := the affine coordinates of P by a Fermat inverse of Z, in constant time; returns
  // all ones when Z had an inverse, zero for the point at infinity or when p is not prime
  // and the inverse failed (x, y garbage then).
  SecretWord ToAffine(const ProjectivePoint& P, SecretResidue& x, SecretResidue& y) const;

 private:
  void MultiplyByA(const SecretResidue& x, SecretResidue& r) const;

  field::ConstantTimeField field_;
  SecretResidue a_{}, b3_{};
  bool aIsZero_ = false;
};

// On true K := the affine |k| * P, the point EcPointMultiply gives for an odd prime p, with
// |k| read and multiplied in constant time (time and addresses depend on p, a, P, n and the
// digit count of k's record up to that of n); K's coordinates and the yes/no are declared
// public. False when the path does not serve the inputs: p or n outside what the field
// serves, P infinite, |k| >= n, K at infinity or Z without inverse (p not prime); nothing is
// written then and the caller takes the variable-time route.
bool MultiplySecretScalar(const TECPoint& P, const TBigInt& p, const TBigInt& a, const TBigInt& n,
                          const TBigInt& k, TECPoint& K);

}  // namespace velmorax::curve
