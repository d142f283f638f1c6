// The shaped curve search: what the group of a generated curve must look like (minimum size
// of n, bound on the cofactor, chosen discriminant, deliberately weak kinds), the walk over
// the primes above a start that finds such curves, and small curves with all their points.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "velmorax/BigInt.h"
#include "velmorax/EcCurve.h"

namespace velmorax {

// Deliberately weak curves, made only on request to test that an implementation refuses
// them.
enum TWeakKind : uint8_t {
  wkNone,
  wkAnomalous,      // #E = p (trace 1): discrete logarithms are easy (Smart's attack)
  wkSupersingular,  // #E = p + 1: embedding degree 2 (MOV attack)
  wkSmallSubgroup,  // n of 16 to 20 bits with a large cofactor
};

// What the search accepts. The defaults, with MinOrderBits as before, give exactly the curves
// of GenerateNonSingularCurve.
struct TSearchOptions {
  // n has at least this many bits (ignored by wkSmallSubgroup, whose n is small by design).
  int32_t MinOrderBits = 60;
  // h <= MaxCofactor; 0 means any cofactor the screen leaves. 1 asks for prime order, which
  // discriminants 1 and 2 can never give (their traces are even, so p + 1 - t is even).
  uint64_t MaxCofactor = 0;
  // 0: the first usable discriminant of p's table (after 2 when MaxCofactor is 1); otherwise
  // one of 1, 2, 3, 7, 11, 19, 43, 67, 163, and primes where it does not serve are skipped.
  uint8_t Discriminant = 0;
  TWeakKind Weak = wkNone;
};

// Shared with a running search by the thread that watches it: Stop ends the search at the
// next candidate; Candidates counts the primes examined and Done the results delivered (for
// a progress display).
struct TSearchControl {
  std::atomic<bool> Stop{false};
  std::atomic<uint64_t> Candidates{0};
  std::atomic<uint64_t> Done{0};
};

// A generated curve y^2 = x^3 + a*x + b over GF(P) with base point G of prime order N,
// cofactor H and the discriminant D it was built with.
struct TShapedCurve {
  TBigInt P, A, B, H, N;
  TECPoint G;
  uint8_t D = 0;
  TWeakKind Weak = wkNone;
};

// True for the nine class-number-one discriminants 1, 2, 3, 7, 11, 19, 43, 67, 163.
bool IsClassNumberOneDiscriminant(uint32_t D);

// On ok: list := the candidate orders of the twists of D's CM curve over p, laid out as
// FindCmOrders lays them out (ok false, list unwritten, when -D is no square modulo p or the
// norm equation has no solution, e.g. p even or dividing D).
void CmOrdersForDiscriminant(const TBigInt& p, uint8_t D, TOrderList& list, bool& ok);

// The probable-prime rounds the search gives a field prime, by the bit length of its start.
uint8_t SearchPrimeRounds(uint32_t startBits);

// start := the least start from which the search with options can succeed, when start is
// below it (a start below 1 or empty counts as 0); otherwise start is left as it is.
void RaiseToUsefulStart(const TSearchOptions& options, TBigInt& start);

// For one probable prime p (odd, above 163): ok when p yields a curve that options accept,
// then curve := it (p, D and Weak included). Never used for wkAnomalous, whose primes are
// built rather than found. ok false: curve is left as it was.
void TryShapedPrime(const TBigInt& p, const TSearchOptions& options, uint8_t rounds,
                    TShapedCurve& curve, bool& ok);

// Walks the odd numbers above `after` (read as after | 1) up to and including `last`, as the
// prime search does, and appends every curve TryShapedPrime accepts, by ascending p. Counts
// each prime tried in control->Candidates; stops early (stopped true) when control->Stop is
// set. control may be nullptr. Not for wkAnomalous.
void ScanShapedRange(const TBigInt& after, const TBigInt& last, const TSearchOptions& options,
                     uint8_t rounds, TSearchControl* control, std::vector<TShapedCurve>& found,
                     bool& stopped);

// curve := the first curve above start that options accept, searching as
// GenerateNonSingularCurve does (the same curve for the default options). For wkAnomalous
// p is the least prime above start with 4p = 1 + D*v^2 (the chosen D, or any of the
// six with D = 3 mod 8; any other D gives none and ok false), n = p, h = 1. Otherwise ok false (curve
// unwritten) only when control->Stop was set;
// control may be nullptr. MinOrderBits must fit the start's size, else the walk is long.
void GenerateShapedCurve(const TBigInt& start, const TSearchOptions& options,
                         TSearchControl* control, TShapedCurve& curve, bool& ok);

// ---------------------------------------------------------------------------------------
// Small curves for drawing
// ---------------------------------------------------------------------------------------

// The largest field prime a small curve may have: every point is listed.
constexpr uint32_t kSmallCurveMaxPrime = 4095;

// curve := the CM curve over the first prime p >= start (wrapping from 2^bits to 2^(bits-1))
// of exactly `bits` bits (5 to 12) that has a point G of prime order n >= 3, h = #E / n, n the
// largest prime factor of #E; non-singular. start is reduced into the range first. Other bit
// counts leave curve as it was.
void GenerateSmallCurve(uint32_t bits, uint32_t start, TShapedCurve& curve);

// The affine points of a small curve, by x then y.
struct TSmallPoint {
  uint32_t X = 0, Y = 0;
};

// points := every affine point (x, y) of y^2 = x^3 + a*x + b over GF(p), p an odd prime at
// most kSmallCurveMaxPrime, a and b in [0, p); ordered by x, then y. ok false (points empty)
// for any other p.
void ListSmallCurvePoints(uint32_t p, uint32_t a, uint32_t b, std::vector<TSmallPoint>& points,
                          bool& ok);

// multiples := G, 2G, ..., up to the point before O (the subgroup that G generates, without
// O), in that order; empty when G is O. p, a as for ListSmallCurvePoints; G on the curve.
void ListSmallMultiples(uint32_t p, uint32_t a, const TSmallPoint& G,
                        std::vector<TSmallPoint>& multiples);

}  // namespace velmorax
