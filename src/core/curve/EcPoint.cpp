// Affine points of y^2 = x^3 + a*x + b over GF(p): copy and release, the group law, scalar
// multiples and the search for a point by stepping x.
#include <cstdint>
#include <string>
#include <utility>

#include "BigIntChecks.h"
#include "CurveValues.h"
#include "EcJacobian.h"
#include "velmorax/BigInt.h"
#include "velmorax/EcCurve.h"

namespace velmorax {

using curve::HoldsNumber;
using curve::IsZero;
using curve::SetInfinity;
using curve::Small;

namespace {

// out := v as a residue in [0, p). Coordinates normally are residues already; reading
// anything else modulo p makes the equality tests below exact for every input, and an
// empty coordinate reads as 0 rather than being touched.
void Residue(const TBigInt& v, const TBigInt& p, TBigInt& out) {
  if (!HoldsNumber(v)) {
    curve::SetSmall(0, out);
  } else if (v.Sign == 1 && BigCompareAbs(v, p) == moSmaller) {
    BigCopy(v, out);
  } else {
    BigMod(v, p, out);
  }
}

// r := (a - b) mod p, as a + (-b) so that the result lies in [0, p).
void SubMod(const TBigInt& a, const TBigInt& b, const TBigInt& p, TBigInt& r) {
  TBigInt minusB;
  BigCopy(b, minusB);
  BigNegate(minusB);
  BigAddMod(a, minusB, p, r);
}

// R := the point (lambda^2 - x1 - x2, lambda*(x1 - x3) - y1) through (x1, y1) with slope
// num / den; the point at infinity when den has no inverse modulo p (only possible for a
// modulus that is not prime).
void ChordOrTangent(const TBigInt& num, const TBigInt& den, const TBigInt& x1, const TBigInt& y1,
                    const TBigInt& x2, const TBigInt& p, TECPoint& R) {
  TBigInt inverse;
  BigInverseMod(den, p, inverse);
  if (!HoldsNumber(inverse)) {
    SetInfinity(R);
    return;
  }
  TBigInt lambda, lambdaSquared, partial, x3, dx, product, y3;
  BigMulMod(num, inverse, p, lambda);
  BigSquareMod(lambda, p, lambdaSquared);
  SubMod(lambdaSquared, x1, p, partial);
  SubMod(partial, x2, p, x3);
  SubMod(x1, x3, p, dx);
  BigMulMod(lambda, dx, p, product);
  SubMod(product, y1, p, y3);
  R.X = std::move(x3);
  R.Y = std::move(y3);
  R.Infinity = false;
  VELMORAX_CHECK_NORMAL(R.X);
  VELMORAX_CHECK_NORMAL(R.Y);
}

// 2P for a finite P given by residues.
void DoubleResidues(const TBigInt& x, const TBigInt& y, const TBigInt& p, const TBigInt& a,
                    TECPoint& R) {
  if (IsZero(y)) {
    SetInfinity(R);
    return;
  }
  TBigInt t, twoT, threeT, slopeNum, slopeDen;
  BigSquareMod(x, p, t);
  BigAddMod(t, t, p, twoT);
  BigAddMod(twoT, t, p, threeT);
  BigAddMod(threeT, a, p, slopeNum);
  BigAddMod(y, y, p, slopeDen);
  ChordOrTangent(slopeNum, slopeDen, x, y, x, p, R);
}

// The affine double-and-add, one inverse per step; kept for the moduli the Jacobian route
// cannot serve (even ones) and as the definition that route must agree with.
void MultiplyAffine(const TECPoint& P, const TBigInt& p, const TBigInt& a, const std::string& bits,
                    TECPoint& R) {
  TECPoint acc, next;
  SetInfinity(acc);
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i] == '1') {
      EcPointAdd(acc, P, p, a, next);
      std::swap(acc, next);
    }
    if (i + 1 < bits.size()) {
      EcPointDouble(acc, p, a, next);
      std::swap(acc, next);
    }
  }
  R = std::move(acc);
}

}  // namespace

void EcPointCopy(const TECPoint& source, TECPoint& destination) {
  BigCopy(source.X, destination.X);
  BigCopy(source.Y, destination.Y);
  destination.Infinity = source.Infinity;
}

void EcPointFree(TECPoint& P) {
  BigFree(P.X);
  BigFree(P.Y);
}

void EcPointDouble(const TECPoint& P, const TBigInt& p, const TBigInt& a, TECPoint& R) {
  if (P.Infinity) {
    EcPointCopy(P, R);
    return;
  }
  TBigInt x, y;
  Residue(P.X, p, x);
  Residue(P.Y, p, y);
  DoubleResidues(x, y, p, a, R);
}

void EcPointAdd(const TECPoint& P1, const TECPoint& P2, const TBigInt& p, const TBigInt& a,
                TECPoint& R) {
  if (P1.Infinity) {
    EcPointCopy(P2, R);
    return;
  }
  if (P2.Infinity) {
    EcPointCopy(P1, R);
    return;
  }
  TBigInt x1, y1, x2, y2;
  Residue(P1.X, p, x1);
  Residue(P1.Y, p, y1);
  Residue(P2.X, p, x2);
  Residue(P2.Y, p, y2);
  if (BigCompareAbs(x1, x2) == moEqual) {
    if (BigCompareAbs(y1, y2) == moEqual) {
      DoubleResidues(x1, y1, p, a, R);
    } else {
      SetInfinity(R);
    }
    return;
  }
  TBigInt num, den;
  SubMod(y2, y1, p, num);
  SubMod(x2, x1, p, den);
  ChordOrTangent(num, den, x1, y1, x2, p, R);
}

void EcPointMultiply(const TECPoint& P, const TBigInt& p, const TBigInt& a, const TBigInt& k,
                     TECPoint& R) {
  if (IsZero(k)) {
    SetInfinity(R);
    return;
  }
  // O + P is a copy of P, and so is every later step when P is the point at infinity.
  if (curve::MagnitudeIs(k, 1) || P.Infinity) {
    EcPointCopy(P, R);
    return;
  }
  TECPoint result;
  if (!jacobian::MultiplyVariableTime(P, p, a, k, result)) {
    std::string bits;
    BigToBinaryString(k, bits);
    MultiplyAffine(P, p, a, bits, result);
  }
  R = std::move(result);
}

void EcFindPoint(const TBigInt& p, const TBigInt& a, const TBigInt& b, TECPoint& Q) {
  BigFree(Q.Y);
  if (!HoldsNumber(Q.X)) curve::SetSmall(0, Q.X);
  // The residue symbol needs an odd modulus of at least 3.
  if (!curve::IsOddAtLeastThree(p)) {
    curve::SetSmall(0, Q.Y);
    Q.Infinity = true;
    return;
  }
  const TBigInt one = Small(1);
  // Every residue class of x has been tried once p values have been stepped through; only a
  // tiny field can have no point with y != 0, and then the search must stop.
  const uint32_t pDigits = values::DigitCount(p);
  const bool boundedSearch = pDigits <= 2;
  uint64_t steps = 0;
  uint64_t period = 0;
  if (boundedSearch) {
    period = values::Digit(p, 0) + (pDigits == 2 ? uint64_t{values::Digit(p, 1)} << 31 : 0);
  }
  TBigInt ax, axMod, xSquared, xCubed, sum, f;
  for (;;) {
    BigAdd(Q.X, one, Q.X);
    BigMulMod(a, Q.X, p, axMod);
    BigSquareMod(Q.X, p, xSquared);
    BigMulMod(Q.X, xSquared, p, xCubed);
    BigAddMod(axMod, xCubed, p, sum);
    BigAddMod(sum, b, p, f);
    int32_t symbol = 0;
    BigJacobi(f, p, symbol);
    if (symbol == 1) break;
    if (boundedSearch && ++steps >= period) {
      curve::SetSmall(0, Q.Y);
      Q.Infinity = true;
      return;
    }
  }
  BigSqrtMod(f, p, Q.Y);
  Q.Infinity = false;
}

}  // namespace velmorax
