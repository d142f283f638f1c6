// The class-number-one discriminants usable for a prime, the norm equation 4p = u^2 + D*v^2
// solved by reducing a binary quadratic form, and the candidate group orders of the twists.
#include <cstdint>
#include <utility>

#include "BigIntChecks.h"
#include "CurveValues.h"
#include "velmorax/BigInt.h"
#include "velmorax/CurveShape.h"
#include "velmorax/EcCurve.h"

namespace velmorax {

using curve::MagnitudeIs;
using curve::Small;

const TDiscriminantTable DiscriminantsMod8Is1 = {9, {1, 2, 3, 7, 11, 19, 43, 67, 163, 0, 0}};
const TDiscriminantTable DiscriminantsMod8Is3 = {8, {2, 3, 7, 11, 19, 43, 67, 163, 0, 0, 0}};
const TDiscriminantTable DiscriminantsMod8Is5 = {8, {1, 3, 7, 11, 19, 43, 67, 163, 0, 0, 0}};
const TDiscriminantTable DiscriminantsMod8Is7 = {7, {3, 7, 11, 19, 43, 67, 163, 0, 0, 0, 0}};

namespace {

const TDiscriminantTable* TableFor(uint32_t residueMod8) {
  switch (residueMod8) {
    case 1:
      return &DiscriminantsMod8Is1;
    case 3:
      return &DiscriminantsMod8Is3;
    case 5:
      return &DiscriminantsMod8Is5;
    case 7:
      return &DiscriminantsMod8Is7;
    default:
      return nullptr;
  }
}

// The working form A*X^2 + 2x*X*Y + C*Y^2 of the solver and the vector (b, c) at which it
// takes the value p.
struct TReducedForm {
  TBigInt A, x, C, b, c;
};

// One reduction step: delta = floor((B + C) / 2C) with B = 2x, then
// (b, c) := (delta*b + c, -b), A' = C, x' = delta*C - x, C' = A - 2*delta*x + delta^2*C.
void ReduceOnce(TReducedForm& f) {
  TBigInt B, sum, twiceC, delta;
  BigAdd(f.x, f.x, B);
  BigAdd(B, f.C, sum);
  BigAdd(f.C, f.C, twiceC);
  BigDiv(sum, twiceC, delta);

  TBigInt deltaB, newB;
  BigMul(delta, f.b, deltaB);
  BigAdd(deltaB, f.c, newB);
  BigCopy(f.b, f.c);
  BigNegate(f.c);
  BigCopy(newB, f.b);

  TBigInt deltaC, newX, twoDeltaX, deltaSquaredC, newC;
  BigMul(delta, f.C, deltaC);
  BigSub(deltaC, f.x, newX);
  BigMul(delta, B, twoDeltaX);
  BigMul(delta, deltaC, deltaSquaredC);
  BigSub(f.A, twoDeltaX, newC);
  BigAdd(newC, deltaSquaredC, newC);

  BigCopy(f.C, f.A);
  BigCopy(newC, f.C);
  BigCopy(newX, f.x);
}

bool IsReduced(const TReducedForm& f) {
  TBigInt B;
  BigAdd(f.x, f.x, B);
  return BigCompareAbs(B, f.A) != moGreater && BigCompareAbs(f.A, f.C) != moGreater;
}

}  // namespace

void NextDiscriminant(const TBigInt& p, uint8_t& D, bool& found) {
  found = false;
  if (!curve::HoldsNumber(p)) return;
  const TDiscriminantTable* table = TableFor(values::Digit(p, 0) & 7u);
  if (table == nullptr) return;
  for (uint8_t i = 0; i < table->Count; ++i) {
    if (table->Discriminants[i] > D) {
      D = table->Discriminants[i];
      found = true;
      return;
    }
  }
}

void SolveNormEquation(uint8_t D, const TBigInt& p, TBigInt& u, TBigInt& v, bool& ok) {
  ok = false;
  // The symbols and the root need an odd modulus of at least 3.
  if (!curve::IsOddAtLeastThree(p)) return;
  const TBigInt bigD = Small(D);
  TBigInt pMinusD;
  BigSub(p, bigD, pMinusD);
  int32_t symbol = 0;
  BigJacobi(pMinusD, p, symbol);
  // A symbol of 0 means p divides D: there is no square root to build the form from.
  if (symbol != 1) return;

  TReducedForm f;
  BigSqrtMod(pMinusD, p, f.x);
  TBigInt xSquared, numerator, remainder;
  BigSquare(f.x, xSquared);
  BigAdd(xSquared, bigD, numerator);
  BigDivMod(numerator, p, f.C, remainder);
  // Only a prime p guarantees x^2 = -D (mod p); anything else would give a form of another
  // discriminant, whose reduction need not end.
  if (!curve::IsZero(remainder)) return;
  BigCopy(p, f.A);
  f.b = Small(1);
  f.c = Small(0);

  while (!IsReduced(f)) ReduceOnce(f);

  if (D == 11 && MagnitudeIs(f.A, 3)) {
    // (3, +-2, 4) is the reduced form of the non-principal class; its opposite (4, -+2, 3)
    // is the one whose value at (b, c) gives the norm equation.
    TBigInt oldB;
    BigCopy(f.b, oldB);
    BigCopy(f.c, f.b);
    BigCopy(oldB, f.c);
    BigNegate(f.c);
    BigNegate(f.x);
    std::swap(f.A, f.C);
  }

  const bool aIsOne = MagnitudeIs(f.A, 1);
  const bool aIsFour = MagnitudeIs(f.A, 4);
  if (D == 1 || D == 3) {
    BigAdd(f.b, f.b, u);
    BigAdd(f.c, f.c, v);
    ok = true;
  } else if (aIsOne) {
    BigAdd(f.b, f.b, u);
    ok = true;
  }
  if (aIsFour) {
    TBigInt fourB, xc;
    BigCopy(f.b, fourB);
    BigMulSmallInPlace(fourB, 4);
    BigMul(f.x, f.c, xc);
    BigAdd(fourB, xc, u);
    ok = true;
  }
}

void FindCmOrders(const TBigInt& p, uint8_t& D, TOrderList& list, bool& ok) {
  ok = false;
  D = 0;
  for (;;) {
    bool found = false;
    NextDiscriminant(p, D, found);
    if (!found) return;
    // The solver rejects a D with (-D/p) != 1 itself, by the symbol of p - D.
    CmOrdersForDiscriminant(p, D, list, ok);
    if (ok) return;
  }
}

void CmOrdersForDiscriminant(const TBigInt& p, uint8_t D, TOrderList& list, bool& ok) {
  TBigInt u, v;
  SolveNormEquation(D, p, u, v, ok);
  if (!ok) return;

  const TBigInt one = Small(1);
  TBigInt pPlusOne;
  BigAdd(p, one, pPlusOne);
  BigCopy(pPlusOne, list.Order1);
  BigCopy(pPlusOne, list.Order2);
  if (D == 1) {
    BigCopy(pPlusOne, list.Order3);
    BigCopy(pPlusOne, list.Order4);
    BigAddInPlace(list.Order3, v);
    BigSubInPlace(list.Order4, v);
  } else if (D == 3) {
    BigCopy(pPlusOne, list.Order3);
    BigCopy(pPlusOne, list.Order4);
    BigCopy(pPlusOne, list.Order5);
    BigCopy(pPlusOne, list.Order6);
    TBigInt halfU, threeHalvesV;
    BigCopy(u, halfU);
    BigAbsInPlace(halfU);
    BigShiftRight1(halfU);
    BigCopy(v, threeHalvesV);
    BigAbsInPlace(threeHalvesV);
    BigShiftRight1(threeHalvesV);
    BigMulSmallInPlace(threeHalvesV, 3);
    BigAddInPlace(list.Order3, halfU);
    BigAddInPlace(list.Order5, halfU);
    BigSubInPlace(list.Order4, halfU);
    BigSubInPlace(list.Order6, halfU);
    BigAddInPlace(list.Order3, threeHalvesV);
    BigAddInPlace(list.Order6, threeHalvesV);
    BigSubInPlace(list.Order4, threeHalvesV);
    BigSubInPlace(list.Order5, threeHalvesV);
  }
  BigAddInPlace(list.Order1, u);
  BigSubInPlace(list.Order2, u);
  VELMORAX_CHECK_NORMAL(list.Order1);
  VELMORAX_CHECK_NORMAL(list.Order2);
  ok = true;
}

}  // namespace velmorax
