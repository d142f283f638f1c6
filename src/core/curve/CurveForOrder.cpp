// From a candidate group order to a curve: the screen for a large prime factor n, and the
// twist of the CM curve whose group has that order, with a base point of order n.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "BigIntChecks.h"
#include "CurveValues.h"
#include "velmorax/BigInt.h"
#include "velmorax/EcCurve.h"

namespace velmorax {

using curve::Small;

namespace {

constexpr uint32_t kScreenRounds = 4;

// (a', b') of the twist by c of the curve (a0, b0) for D.
void TwistCoefficients(const TBigInt& p, uint8_t D, const TBigInt& a0, const TBigInt& b0,
                       const TBigInt& c, TBigInt& twistedA, TBigInt& twistedB) {
  if (D == 1) {
    BigMulMod(a0, c, p, twistedA);
    curve::SetSmall(0, twistedB);
  } else if (D == 3) {
    curve::SetSmall(0, twistedA);
    BigMulMod(b0, c, p, twistedB);
  } else {
    TBigInt s, sb;
    BigSquareMod(c, p, s);
    BigMulMod(s, a0, p, twistedA);
    BigMulMod(s, b0, p, sb);
    BigMulMod(sb, c, p, twistedB);
  }
}

// G := the first h*Q != O over the points Q that EcFindPoint gives from x = 1. False when a
// whole period of x has been stepped through without one, which only a tiny field allows.
bool FindCofactorMultiple(const TBigInt& p, const TBigInt& h, const TBigInt& a, const TBigInt& b,
                          TECPoint& G) {
  TBigInt lastX;
  BigAdd(p, Small(1), lastX);
  TECPoint Q;
  curve::SetSmall(1, Q.X);
  curve::SetSmall(1, Q.Y);
  Q.Infinity = false;
  for (;;) {
    EcFindPoint(p, a, b, Q);
    if (Q.Infinity || BigCompareAbs(Q.X, lastX) == moGreater) return false;
    EcPointMultiply(Q, p, a, h, G);
    if (!G.Infinity) break;
  }
  // With h = 1 G is a copy of Q, whose x is not reduced; past p - 1 only in a tiny field.
  if (BigCompareAbs(G.X, p) != moSmaller) {
    TBigInt reduced;
    BigMod(G.X, p, reduced);
    G.X = std::move(reduced);
  }
  return true;
}

}  // namespace

void ScreenOrder(const TBigInt& order, int32_t minOrderBits, TBigInt& h, TBigInt& n, bool& ok) {
  ok = false;
  TBigInt rest;
  BigCopy(order, rest);
  BigAbsInPlace(rest);
  // Stripping factors only shortens the rest, so a rest already below the minimum is
  // rejected at once: the outcome is the same as after the whole strip.
  const auto shortOfMinimum = [&rest, minOrderBits] {
    return static_cast<int64_t>(curve::BitLength(rest)) < minOrderBits;
  };
  bool rejected = curve::IsZero(rest);
  if (!rejected) {
    while (!curve::IsOdd(rest)) BigShiftRight1(rest);
    rejected = shortOfMinimum();
  }
  // One remainder by a product of consecutive table primes tells which of them divide.
  size_t next = 0;
  while (!rejected && next < SmallPrimes.size()) {
    size_t end = next;
    uint64_t product = 1;
    while (end < SmallPrimes.size() && product * SmallPrimes[end] <= UINT32_MAX) {
      product *= SmallPrimes[end++];
    }
    uint32_t remainder = 0;
    BigModSmall(rest, static_cast<uint32_t>(product), remainder);
    for (size_t i = next; i < end && !rejected; ++i) {
      const uint32_t q = SmallPrimes[i];
      if (remainder % q != 0) continue;
      uint32_t r = 0;
      do {
        BigDivSmallInPlace(rest, q, r);
        BigModSmall(rest, q, r);
      } while (r == 0);
      rejected = shortOfMinimum();
    }
    next = end;
  }
  // A rest of 1 has no prime factor to offer (and the probable-prime test needs n >= 3).
  if (!rejected && !curve::MagnitudeIs(rest, 1)) BigMillerRabin(rest, kScreenRounds, ok);
  if (!ok) {
    BigFree(h);
    BigFree(n);
    return;
  }
  BigDiv(order, rest, h);
  n = std::move(rest);
  VELMORAX_CHECK_NORMAL(h);
  VELMORAX_CHECK_NORMAL(n);
}

void BuildCurveForOrder(const TBigInt& p, const TBigInt& h, const TBigInt& n, uint8_t D, TBigInt& a,
                        TBigInt& b, TECPoint& G) {
  const TBigInt one = Small(1);
  TBigInt c = Small(1);
  TBigInt twistedA, twistedB;
  TECPoint candidate, check;
  // Twist factors c and c + p give the same curve, so p - 1 of them cover every twist.
  while (BigCompareAbs(c, p) == moSmaller) {
    TwistCoefficients(p, D, a, b, c, twistedA, twistedB);
    if (FindCofactorMultiple(p, h, twistedA, twistedB, candidate)) {
      EcPointMultiply(candidate, p, twistedA, n, check);
      if (check.Infinity) {
        a = std::move(twistedA);
        b = std::move(twistedB);
        G = std::move(candidate);
        return;
      }
    }
    EcPointFree(candidate);
    BigAddInPlace(c, one);
  }
  // No twist has a point of order n: h*n is the order of none of them.
  curve::SetInfinity(G);
}

}  // namespace velmorax
