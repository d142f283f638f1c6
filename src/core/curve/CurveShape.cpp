// The shaped search: which discriminant and which candidate orders a prime offers for the
// options asked for, the walk over the primes above a start (alone or over one range of a
// parallel scan), and the anomalous primes, which are built from 4p = 1 + D*v^2 because a
// walk over the primes would almost never meet one.
#include <cstdint>
#include <utility>
#include <vector>

#include "CurveValues.h"
#include "PrimeStepper.h"
#include "velmorax/BigInt.h"
#include "velmorax/CurveShape.h"
#include "velmorax/EcCurve.h"

namespace velmorax {

using curve::Small;

namespace {

// 4p = 1 + D*v^2 needs v odd and D = 3 (mod 8): for D = 7 the right side is 0 mod 8, so p
// would be even; D = 1 and 2 leave it odd or 2 mod 4.
constexpr uint8_t kAnomalousDiscriminants[] = {3, 11, 19, 43, 67, 163};

// The small subgroup's order is the least prime factor of the group order in this range:
// 16 to 20 bits, small enough for a generic attack, large enough to pass a casual look.
constexpr uint32_t kSmallSubgroupLow = 1u << 15;
constexpr uint32_t kSmallSubgroupHigh = 1u << 20;

// The primes of [kSmallSubgroupLow, kSmallSubgroupHigh), built once (a thread-safe static).
const std::vector<uint32_t>& SmallSubgroupPrimes() {
  static const std::vector<uint32_t> primes = [] {
    std::vector<bool> composite(kSmallSubgroupHigh, false);
    std::vector<uint32_t> list;
    for (uint32_t i = 2; i < kSmallSubgroupHigh; ++i) {
      if (composite[i]) continue;
      if (i >= kSmallSubgroupLow) list.push_back(i);
      for (uint64_t j = uint64_t{i} * i; j < kSmallSubgroupHigh; j += i) composite[j] = true;
    }
    return list;
  }();
  return primes;
}

bool CofactorFits(const TBigInt& h, uint64_t maxCofactor) {
  if (maxCofactor == 0) return true;
  return BigCompareAbs(h, Small(static_cast<int64_t>(maxCofactor))) != moGreater;
}

// n := the least prime of the small-subgroup range dividing order, h := order / n.
bool ScreenSmallSubgroup(const TBigInt& order, TBigInt& h, TBigInt& n) {
  if (order.Sign == 0 || curve::IsZero(order)) return false;
  for (const uint32_t q : SmallSubgroupPrimes()) {
    uint32_t r = 0;
    BigModSmall(order, q, r);
    if (r != 0) continue;
    TBigInt quotient;
    BigDivSmall(order, quotient, q, r);
    h = std::move(quotient);
    curve::SetSmall(q, n);
    return true;
  }
  return false;
}

// D and its candidate orders for p as the options want them: the chosen D, or the first
// usable one of p's table (after D = 2 for prime order, whose traces would be even).
bool ShapedCmOrders(const TBigInt& p, const TSearchOptions& options, uint8_t& D, TOrderList& list) {
  bool ok = false;
  if (options.Discriminant != 0) {
    D = options.Discriminant;
    CmOrdersForDiscriminant(p, D, list, ok);
    return ok;
  }
  D = options.MaxCofactor == 1 ? 2 : 0;
  for (;;) {
    bool found = false;
    NextDiscriminant(p, D, found);
    if (!found) return false;
    CmOrdersForDiscriminant(p, D, list, ok);
    if (ok) return true;
  }
}

// Supersingular curves need no norm equation: y^2 = x^3 + x for p = 3 (mod 4) and
// y^2 = x^3 + 1 for p = 2 (mod 3) have p + 1 points.
bool ScreenSupersingular(const TBigInt& p, const TSearchOptions& options, uint8_t& D, TBigInt& h,
                         TBigInt& n) {
  uint32_t mod3 = 0;
  BigModSmall(p, 3, mod3);
  const bool one =
      (options.Discriminant == 0 || options.Discriminant == 1) && (values::Digit(p, 0) & 3u) == 3;
  const bool three = (options.Discriminant == 0 || options.Discriminant == 3) && mod3 == 2;
  if (!one && !three) return false;
  D = one ? 1 : 3;
  TBigInt order;
  BigAdd(p, Small(1), order);
  bool passed = false;
  ScreenOrder(order, options.MinOrderBits, h, n, passed);
  return passed && CofactorFits(h, options.MaxCofactor);
}

// The first candidate order of p that the options accept, with its D, h and n.
bool ScreenShapedOrders(const TBigInt& p, const TSearchOptions& options, uint8_t& D, TBigInt& h,
                        TBigInt& n) {
  if (options.Weak == wkSupersingular) return ScreenSupersingular(p, options, D, h, n);
  TOrderList list;
  if (!ShapedCmOrders(p, options, D, list)) return false;
  const TBigInt* candidates[] = {&list.Order1, &list.Order2, &list.Order3,
                                 &list.Order4, &list.Order5, &list.Order6};
  // Two entries of the list are in use, four for D = 1, six for D = 3.
  const int count = D == 1 ? 4 : (D == 3 ? 6 : 2);
  for (int i = 0; i < count; ++i) {
    if (options.Weak == wkSmallSubgroup) {
      if (ScreenSmallSubgroup(*candidates[i], h, n)) return true;
      continue;
    }
    bool passed = false;
    ScreenOrder(*candidates[i], options.MinOrderBits, h, n, passed);
    if (passed && CofactorFits(h, options.MaxCofactor)) return true;
  }
  return false;
}

// The twist of D's CM curve over p whose group has order h*n, with its base point; false
// when none has a point of order n or the curve is singular.
bool BuildShapedCurve(const TBigInt& p, uint8_t D, TBigInt& h, TBigInt& n, TWeakKind weak,
                      TShapedCurve& curve) {
  TBigInt a, b;
  TECPoint G;
  CmCurveCoefficients(D, a, b);
  BuildCurveForOrder(p, h, n, D, a, b, G);
  if (G.Infinity) return false;
  bool singular = true;
  IsSingularCurve(p, a, b, singular);
  if (singular) return false;
  if (weak == wkSmallSubgroup) {
    // A small n does not single out the twist as a large one does: a point of order n can
    // lie on a twist of another order. The whole order must send a second point to O.
    TECPoint Q, check;
    TBigInt order;
    BigMul(h, n, order);
    BigAdd(G.X, Small(1), Q.X);
    curve::SetSmall(0, Q.Y);
    EcFindPoint(p, a, b, Q);
    EcPointMultiply(Q, p, a, order, check);
    if (Q.Infinity || !check.Infinity) return false;
  }
  curve = TShapedCurve{p, std::move(a), std::move(b), std::move(h), std::move(n), std::move(G),
                       D, weak};
  return true;
}

// r := floor(sqrt(a)) for a >= 0 by Newton's iteration from a value above the root.
void IntegerSquareRoot(const TBigInt& a, TBigInt& r) {
  if (curve::IsZero(a)) {
    curve::SetSmall(0, r);
    return;
  }
  TBigInt x;
  curve::SetPowerOfTwo(curve::BitLength(a) / 2 + 1, x);
  for (;;) {
    TBigInt quotient, sum;
    BigDiv(a, x, quotient);
    BigAdd(x, quotient, sum);
    BigShiftRight1(sum);
    if (BigCompareAbs(sum, x) != moSmaller) break;
    x = std::move(sum);
  }
  r = std::move(x);
}

bool StopRequested(TSearchControl* control) {
  return control != nullptr && control->Stop.load(std::memory_order_relaxed);
}

void CountCandidate(TSearchControl* control) {
  if (control != nullptr) control->Candidates.fetch_add(1, std::memory_order_relaxed);
}

// The least prime p > start with 4p = 1 + D*v^2 (v odd) whose trace-1 twist has a point of
// order p. False only when stopped.
bool FirstAnomalousCurve(const TBigInt& start, uint8_t D, uint8_t rounds, TSearchControl* control,
                         TShapedCurve& curve) {
  const TBigInt bigD = Small(D);
  TBigInt fourStart, quarter, v;
  BigMul(start, Small(4), fourStart);
  BigDiv(fourStart, bigD, quarter);
  IntegerSquareRoot(quarter, v);
  if (!curve::IsOdd(v)) BigAddInPlace(v, Small(1));
  const TBigInt two = Small(2);
  for (;; BigAddInPlace(v, two)) {
    if (StopRequested(control)) return false;
    TBigInt square, p;
    BigSquare(v, square);
    BigMul(square, bigD, p);
    BigAddInPlace(p, Small(1));
    BigShiftRight1(p);
    BigShiftRight1(p);
    if (BigCompareAbs(p, start) != moGreater) continue;
    bool prime = false;
    BigIsProbablePrime(p, rounds, prime);
    if (!prime) continue;
    CountCandidate(control);
    TOrderList list;
    bool ok = false;
    CmOrdersForDiscriminant(p, D, list, ok);
    // The trace is +-1, so p is one of the candidate orders; the twist search picks the
    // twist that has it.
    if (!ok) continue;
    TBigInt h = Small(1), n;
    BigCopy(p, n);
    if (BuildShapedCurve(p, D, h, n, wkAnomalous, curve)) return true;
  }
}

void GenerateAnomalousCurve(const TBigInt& start, const TSearchOptions& options, uint8_t rounds,
                            TSearchControl* control, TShapedCurve& curve, bool& ok) {
  ok = false;
  TShapedCurve best;
  for (const uint8_t D : kAnomalousDiscriminants) {
    if (options.Discriminant != 0 && options.Discriminant != D) continue;
    TShapedCurve candidate;
    if (!FirstAnomalousCurve(start, D, rounds, control, candidate)) return;
    if (!ok || BigCompareAbs(candidate.P, best.P) == moSmaller) best = std::move(candidate);
    ok = true;
  }
  if (ok) curve = std::move(best);
}

}  // namespace

bool IsClassNumberOneDiscriminant(uint32_t D) {
  for (const uint32_t d : {1u, 2u, 3u, 7u, 11u, 19u, 43u, 67u, 163u}) {
    if (d == D) return true;
  }
  return false;
}

void TryShapedPrime(const TBigInt& p, const TSearchOptions& options, uint8_t rounds,
                    TShapedCurve& curve, bool& ok) {
  ok = false;
  uint8_t D = 0;
  TBigInt h, n;
  // The screen needs no curve, so it runs before the full primality test of p: most primes
  // offer no order and are dropped after one round.
  if (!ScreenShapedOrders(p, options, D, h, n)) return;
  bool prime = false;
  BigMillerRabin(p, rounds, prime);
  if (!prime) return;
  ok = BuildShapedCurve(p, D, h, n, options.Weak, curve);
}

void ScanShapedRange(const TBigInt& after, const TBigInt& last, const TSearchOptions& options,
                     uint8_t rounds, TSearchControl* control, std::vector<TShapedCurve>& found,
                     bool& stopped) {
  stopped = false;
  // One sieve walks the range; its values are BigNextPrime's in turn.
  field::PrimeStepper primes(after);
  TBigInt candidate;
  for (;;) {
    if (StopRequested(control)) {
      stopped = true;
      return;
    }
    primes.Next(1, candidate);
    if (BigCompareAbs(candidate, last) == moGreater) return;
    CountCandidate(control);
    TShapedCurve curve;
    bool ok = false;
    TryShapedPrime(candidate, options, rounds, curve, ok);
    if (ok) found.push_back(std::move(curve));
  }
}

void GenerateShapedCurve(const TBigInt& start, const TSearchOptions& options,
                         TSearchControl* control, TShapedCurve& curve, bool& ok) {
  ok = false;
  TBigInt candidate;
  if (!curve::HoldsNumber(start) || start.Sign == 0) {
    curve::SetSmall(0, candidate);
  } else {
    BigCopy(start, candidate);
  }
  const uint8_t rounds = SearchPrimeRounds(curve::BitLength(candidate));
  if (options.Weak == wkAnomalous) {
    GenerateAnomalousCurve(candidate, options, rounds, control, curve, ok);
    return;
  }
  RaiseToUsefulStart(options, candidate);
  field::PrimeStepper primes(candidate);
  for (;;) {
    if (StopRequested(control)) return;
    primes.Next(1, candidate);
    CountCandidate(control);
    TryShapedPrime(candidate, options, rounds, curve, ok);
    if (ok) return;
  }
}

}  // namespace velmorax
