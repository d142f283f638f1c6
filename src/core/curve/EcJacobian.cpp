// Jacobian coordinates (x = X/Z^2, y = Y/Z^3) for the scalar multiple: each step is a few
// modular products instead of an extended Euclid, and the affine point is recovered once.
// The steps and their exceptional cases mirror the affine ones, so for a prime p the result
// is the same point; a modulus that is not prime shows as a Z without inverse.
#include "EcJacobian.h"

#include <utility>

#include "CurveField.h"
#include "CurveValues.h"
#include "velmorax/BigInt.h"

namespace velmorax::jacobian {
namespace {

using curve::FieldElement;
using curve::PrimeField;

struct TJacobianPoint {
  FieldElement X, Y, Z;
  bool Infinity = true;
};

// Degenerate marks a Z that became zero outside the exceptional cases, which only a
// modulus that is not prime allows.
void Double(const PrimeField& F, TJacobianPoint& P, bool& degenerate) {
  if (P.Infinity) return;
  if (F.IsZero(P.Y)) {
    P.Infinity = true;
    return;
  }
  FieldElement xx, yy, yyyy, zz, s, m, t, x3, y3, z3;
  F.Square(P.X, xx);
  F.Square(P.Y, yy);
  F.Square(yy, yyyy);
  F.Square(P.Z, zz);
  F.Multiply(P.X, yy, t);
  F.Add(t, t, s);
  F.Add(s, s, s);  // s = 4*X*Y^2
  F.Square(zz, t);
  F.Multiply(t, F.A(), m);  // a*Z^4
  F.Add(m, xx, m);
  F.Add(m, xx, m);
  F.Add(m, xx, m);  // m = 3*X^2 + a*Z^4
  F.Square(m, x3);
  F.Subtract(x3, s, x3);
  F.Subtract(x3, s, x3);  // x3 = m^2 - 2s
  F.Subtract(s, x3, t);
  F.Multiply(m, t, y3);
  F.Add(yyyy, yyyy, t);
  F.Add(t, t, t);
  F.Add(t, t, t);  // 8*Y^4
  F.Subtract(y3, t, y3);
  F.Multiply(P.Y, P.Z, z3);
  F.Add(z3, z3, z3);
  if (F.IsZero(z3)) degenerate = true;
  P.X = std::move(x3);
  P.Y = std::move(y3);
  P.Z = std::move(z3);
}

// P := P + (x2, y2), the second point affine and finite.
void AddAffine(const PrimeField& F, TJacobianPoint& P, const FieldElement& x2,
               const FieldElement& y2, bool& degenerate) {
  if (P.Infinity) {
    P.X = x2;
    P.Y = y2;
    P.Z = F.One();
    P.Infinity = false;
    return;
  }
  FieldElement z1z1, u2, s2, h, r, t;
  F.Square(P.Z, z1z1);
  F.Multiply(x2, z1z1, u2);
  F.Multiply(P.Z, z1z1, t);
  F.Multiply(y2, t, s2);
  F.Subtract(u2, P.X, h);
  F.Subtract(s2, P.Y, r);
  if (F.IsZero(h)) {
    // Equal x: the same point doubles, its negative (or any other y) gives O.
    if (F.IsZero(r)) {
      Double(F, P, degenerate);
    } else {
      P.Infinity = true;
    }
    return;
  }
  FieldElement hh, hhh, v, x3, y3, z3;
  F.Square(h, hh);
  F.Multiply(h, hh, hhh);
  F.Multiply(P.X, hh, v);
  F.Square(r, x3);
  F.Subtract(x3, hhh, x3);
  F.Subtract(x3, v, x3);
  F.Subtract(x3, v, x3);  // x3 = r^2 - h^3 - 2v
  F.Subtract(v, x3, t);
  F.Multiply(r, t, y3);
  F.Multiply(P.Y, hhh, t);
  F.Subtract(y3, t, y3);
  F.Multiply(P.Z, h, z3);
  if (F.IsZero(z3)) degenerate = true;
  P.X = std::move(x3);
  P.Y = std::move(y3);
  P.Z = std::move(z3);
}

}  // namespace

bool Multiply(const TECPoint& P, const TBigInt& p, const TBigInt& a, const std::string& bits,
              TECPoint& R) {
  PrimeField F;
  if (!F.Initialise(p, a)) return false;
  FieldElement x, y;
  F.FromInteger(P.X, x);
  F.FromInteger(P.Y, y);

  TJacobianPoint acc;
  bool degenerate = false;
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i] == '1') AddAffine(F, acc, x, y, degenerate);
    if (i + 1 < bits.size()) Double(F, acc, degenerate);
  }
  if (degenerate) return false;
  if (acc.Infinity) {
    curve::SetInfinity(R);
    return true;
  }
  FieldElement zInverse, zi2, zi3, xa, ya;
  if (!F.Invert(acc.Z, zInverse)) return false;
  F.Square(zInverse, zi2);
  F.Multiply(zi2, zInverse, zi3);
  F.Multiply(acc.X, zi2, xa);
  F.Multiply(acc.Y, zi3, ya);
  F.ToInteger(xa, R.X);
  F.ToInteger(ya, R.Y);
  R.Infinity = false;
  return true;
}

}  // namespace velmorax::jacobian
