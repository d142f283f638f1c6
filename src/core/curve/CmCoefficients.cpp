// The complex-multiplication curves y^2 = x^3 + a0*x + b0 of the class-number-one
// discriminants, and the singularity test of a finished curve.
#include <cstdint>

#include "CurveValues.h"
#include "velmorax/BigInt.h"
#include "velmorax/EcCurve.h"

namespace velmorax {

namespace {

struct TCmCurve {
  uint8_t D;
  int64_t A0;
  int64_t B0;
};

// b0 of D = 163 needs more than 32 bits, hence 64-bit entries.
constexpr TCmCurve kCmCurves[] = {
    {1, 1, 0},          {2, -30, 56},          {3, 0, 1},
    {7, -35, 98},       {11, -264, 1694},      {19, -152, 722},
    {43, -3440, 77658}, {67, -29480, 1948226}, {163, -8697680, 9873093538},
};

}  // namespace

void CmCurveCoefficients(uint8_t D, TBigInt& a, TBigInt& b) {
  for (const TCmCurve& entry : kCmCurves) {
    if (entry.D == D) {
      curve::SetSmall(entry.A0, a);
      curve::SetSmall(entry.B0, b);
      return;
    }
  }
}

void IsSingularCurve(const TBigInt& p, const TBigInt& a, const TBigInt& b, bool& singular) {
  TBigInt aSquared, aCubed, bSquared, sum, total;
  BigSquareMod(a, p, aSquared);
  BigMulMod(aSquared, a, p, aCubed);
  BigMulSmallInPlace(aCubed, 4);
  BigSquareMod(b, p, bSquared);
  BigMulSmallInPlace(bSquared, 27);
  BigAdd(bSquared, aCubed, sum);
  BigMod(sum, p, total);
  singular = curve::IsZero(total);
}

}  // namespace velmorax
