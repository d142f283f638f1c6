// The field-prime search: step to the next probable prime until one of its candidate
// orders passes the screen, then build that twist; and the repetition that the window and
// the command line use to rule out a singular result.
#include <cstdint>
#include <utility>

#include "CurveValues.h"
#include "PrimeStepper.h"
#include "velmorax/BigInt.h"
#include "velmorax/CurveShape.h"
#include "velmorax/EcCurve.h"

namespace velmorax {

namespace {

// floor(sqrt(2^exponent)) by Newton's iteration from a value above the root.
TBigInt SquareRootOfPowerOfTwo(uint32_t exponent) {
  TBigInt power, x;
  curve::SetPowerOfTwo(exponent, power);
  curve::SetPowerOfTwo(exponent / 2 + 1, x);
  for (;;) {
    TBigInt quotient, sum;
    BigDiv(power, x, quotient);
    BigAdd(x, quotient, sum);
    BigShiftRight1(sum);
    if (BigCompareAbs(sum, x) != moSmaller) return x;
    x = std::move(sum);
  }
}

// The start just below the least prime that could give n of minOrderBits bits: n >= 2^(m-1)
// needs a group order of at least 2^(m-1), and orders are at most p + 1 + 2*sqrt(p), so
// p >= P0 = 2^(m-1) + 1 - floor(2*sqrt(2^(m-1))). Returns P0 - 1, or false for m <= 2,
// where P0 - 1 is below 1.
bool LeastUsefulStart(int32_t minOrderBits, TBigInt& start) {
  if (minOrderBits <= 2) return false;
  const uint32_t m = static_cast<uint32_t>(minOrderBits);
  TBigInt bound;
  curve::SetPowerOfTwo(m - 1, bound);
  const TBigInt root = SquareRootOfPowerOfTwo(m + 1);  // floor(2*sqrt(2^(m-1)))
  BigSub(bound, root, start);
  return true;
}

// The first of p's candidate orders that passes the screen, with its discriminant D, cofactor
// h and prime n: the part of the construction that needs no curve, so that it can run before
// the full primality test of p. Only the first passing order is ever built on.
bool FirstScreenedOrder(const TBigInt& p, int32_t minOrderBits, uint8_t& D, TBigInt& h,
                        TBigInt& n) {
  TOrderList list;
  bool found = false;
  FindCmOrders(p, D, list, found);
  if (!found) return false;
  const TBigInt* candidates[] = {&list.Order1, &list.Order2, &list.Order3,
                                 &list.Order4, &list.Order5, &list.Order6};
  // Two entries of the list are in use, four for D = 1, six for D = 3.
  const int count = D == 1 ? 4 : (D == 3 ? 6 : 2);
  for (int i = 0; i < count; ++i) {
    bool passed = false;
    ScreenOrder(*candidates[i], minOrderBits, h, n, passed);
    if (passed) return true;
  }
  return false;
}

// The twist of D's CM curve for the screened order h*n over p, with its base point; false
// (outputs untouched) when no twist has a point of order n, which only a field too small
// allows.
bool BuildScreenedCurve(const TBigInt& p, uint8_t D, TBigInt& cofactor, TBigInt& order, TBigInt& a,
                        TBigInt& b, TBigInt& h, TBigInt& n, TECPoint& G) {
  TBigInt curveA, curveB;
  TECPoint base;
  CmCurveCoefficients(D, curveA, curveB);
  BuildCurveForOrder(p, cofactor, order, D, curveA, curveB, base);
  if (base.Infinity) return false;
  a = std::move(curveA);
  b = std::move(curveB);
  h = std::move(cofactor);
  n = std::move(order);
  G = std::move(base);
  return true;
}

}  // namespace

uint8_t SearchPrimeRounds(uint32_t bits) {
  if (bits < 160) return 37;
  if (bits < 200) return 29;
  if (bits < 260) return 19;
  if (bits < 300) return 13;
  if (bits < 460) return 7;
  return 4;
}

void RaiseToUsefulStart(const TSearchOptions& options, TBigInt& start) {
  if (!curve::HoldsNumber(start) || start.Sign == 0) curve::SetSmall(0, start);
  // The small subgroup is small by design: any start can give one.
  if (options.Weak == wkSmallSubgroup) return;
  TBigInt leastStart;
  if (LeastUsefulStart(options.MinOrderBits, leastStart) &&
      BigCompareAbs(start, leastStart) == moSmaller) {
    start = std::move(leastStart);
  }
}

void TryCandidateOrders(const TBigInt& p, int32_t minOrderBits, TBigInt& a, TBigInt& b, TBigInt& h,
                        TBigInt& n, TECPoint& G, bool& ok) {
  uint8_t D = 0;
  TBigInt cofactor, order;
  ok = FirstScreenedOrder(p, minOrderBits, D, cofactor, order) &&
       BuildScreenedCurve(p, D, cofactor, order, a, b, h, n, G);
}

void GenerateCmCurve(TBigInt& p, TBigInt& a, TBigInt& b, TBigInt& h, TBigInt& n,
                     int32_t minOrderBits, TECPoint& G) {
  TBigInt candidate;
  if (!curve::HoldsNumber(p) || p.Sign == 0) {
    curve::SetSmall(0, candidate);
  } else {
    BigCopy(p, candidate);
  }
  const uint8_t rounds = SearchPrimeRounds(curve::BitLength(candidate));
  // Primes below this start cannot succeed; skipping them changes no result, but spares
  // a search that would otherwise walk prime by prime for an impractically long time.
  TBigInt leastStart;
  if (LeastUsefulStart(minOrderBits, leastStart) &&
      BigCompareAbs(candidate, leastStart) == moSmaller) {
    candidate = std::move(leastStart);
  }
  // p is the first number above the start that passes trial division and `rounds`
  // probable-prime rounds and yields a curve. Most primes yield none, so a number gets one
  // round first, then the order screen, and the full test only when a curve is in reach;
  // a prime passes every round, so testing in this order changes no result.
  // One sieve walks all candidates of the search; its values are BigNextPrime's in turn.
  field::PrimeStepper primes(candidate);
  for (;;) {
    primes.Next(1, candidate);
    uint8_t D = 0;
    TBigInt cofactor, order;
    if (!FirstScreenedOrder(candidate, minOrderBits, D, cofactor, order)) continue;
    bool prime = false;
    BigMillerRabin(candidate, rounds, prime);
    if (prime && BuildScreenedCurve(candidate, D, cofactor, order, a, b, h, n, G)) break;
  }
  p = std::move(candidate);
}

void GenerateNonSingularCurve(TBigInt& p, TBigInt& a, TBigInt& b, TBigInt& h, TBigInt& n,
                              int32_t minOrderBits, TECPoint& G) {
  // Each run replaces all of a, b, h, n and G, and continues from the prime it found.
  bool singular = true;
  while (singular) {
    GenerateCmCurve(p, a, b, h, n, minOrderBits, G);
    IsSingularCurve(p, a, b, singular);
  }
}

}  // namespace velmorax
