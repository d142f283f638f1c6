// Curve points and the group law over GF(p), class-number-one discriminants with their
// candidate orders, and the complex-multiplication curve search.
#pragma once

#include <array>
#include <cstdint>

#include "velmorax/BigInt.h"

namespace velmorax {

// An affine point; the point at infinity is recognised by Infinity alone and is created
// with X = Y = 0.
struct TECPoint {
  TBigInt X;
  TBigInt Y;
  bool Infinity = false;
};

// ---------------------------------------------------------------------------------------
// Points (curve y^2 = x^3 + a*x + b over GF(p); b is only needed to find points)
// ---------------------------------------------------------------------------------------

// destination := deep copy of source, Infinity included.
void EcPointCopy(const TECPoint& source, TECPoint& destination);

// Releases the digits of P's coordinates; Infinity is left as it was.
void EcPointFree(TECPoint& P);

// R := 2P; R may be P. Coordinates are read modulo p (an empty one as 0); a doubling whose
// denominator has no inverse (p not prime) gives O.
void EcPointDouble(const TECPoint& P, const TBigInt& p, const TBigInt& a, TECPoint& R);

// R := P1 + P2 (O + P is a copy of P); R may be P1 or P2. Coordinates are read modulo p (an
// empty one as 0); a denominator without inverse (p not prime) gives O.
void EcPointAdd(const TECPoint& P1, const TECPoint& P2, const TBigInt& p, const TBigInt& a,
                TECPoint& R);

// R := |k| * P (k = 0 gives O; k = 1, or an infinite P, a copy of P); R may be P. For an odd
// prime p exactly the affine double-and-add result; other moduli give a well-formed point.
void EcPointMultiply(const TECPoint& P, const TBigInt& p, const TBigInt& a, const TBigInt& k,
                     TECPoint& R);

// R := |k| * P, the same point as EcPointMultiply gives for an odd prime p, for a secret k
// (a private key): when 0 < |k| < n, P is finite, p is odd and at least 3 and p and n have at
// most 1088 bits, neither a branch nor a memory address depends on k's digits. Other inputs,
// R = O and a p for which Z has no Fermat inverse (not prime) go to EcPointMultiply. R may be P.
void EcPointMultiplySecret(const TECPoint& P, const TBigInt& p, const TBigInt& a, const TBigInt& n,
                           const TBigInt& k, TECPoint& R);

// Q := the first point (x, y) with x above Q's x on entry (an empty x counts as 0) and
// x^3 + a*x + b a nonzero square modulo p; x is not reduced modulo p; y is one of the two
// roots. When p is not odd and >= 3, or p steps find no such x (tiny fields), Q := O, y = 0.
void EcFindPoint(const TBigInt& p, const TBigInt& a, const TBigInt& b, TECPoint& Q);

// ---------------------------------------------------------------------------------------
// Discriminants and candidate orders
// ---------------------------------------------------------------------------------------

// The candidate group orders of the twists of the CM curve for one discriminant.
struct TOrderList {
  TBigInt Order1, Order2, Order3, Order4, Order5, Order6;
};

// The class-number-one discriminants usable for one residue of p mod 8, ascending.
struct TDiscriminantTable {
  uint8_t Count;
  std::array<uint8_t, 11> Discriminants;
};

extern const TDiscriminantTable DiscriminantsMod8Is1;
extern const TDiscriminantTable DiscriminantsMod8Is3;
extern const TDiscriminantTable DiscriminantsMod8Is5;
extern const TDiscriminantTable DiscriminantsMod8Is7;

// D := the first entry of p's table above D; found := false (D unchanged) when there is
// none or p is even.
void NextDiscriminant(const TBigInt& p, uint8_t& D, bool& found);

// On ok: D := the first usable discriminant of p's table and list := its candidate orders
// (two, four for D = 1, six for D = 3). On failure the list is not written and D is left at
// the last discriminant tried (0 when p's table offers none, p even included).
void FindCmOrders(const TBigInt& p, uint8_t& D, TOrderList& list, bool& ok);

// Solves 4p = u^2 + D*v^2 by reducing the form (p, 2x, (x^2 + D)/p). On ok u is written,
// v only for D = 1 and D = 3; on failure neither (also for p even, below 3 or dividing D).
void SolveNormEquation(uint8_t D, const TBigInt& p, TBigInt& u, TBigInt& v, bool& ok);

// ---------------------------------------------------------------------------------------
// Curve construction
// ---------------------------------------------------------------------------------------

// From the start value in p: p := the first prime above it that yields a CM curve with a
// base point G of prime order n of at least minOrderBits bits; a, b in [0, p); h*n is the
// group order. A start below 1 (or empty) counts as 0. A start below 2^(m-1) - isqrt(2^(m+1))
// (m = minOrderBits), where no prime can carry such an n, is raised to it: same result, no
// endless walk. The prime-test rounds follow the bit length of the start as passed. n is
// free of primes below 10000, so a minimum below 14 acts as 14.
void GenerateCmCurve(TBigInt& p, TBigInt& a, TBigInt& b, TBigInt& h, TBigInt& n,
                     int32_t minOrderBits, TECPoint& G);

// For one prime p: the first candidate order that passes ScreenOrder, its twist and base
// point. ok false: none of the outputs is written (they keep what they held).
void TryCandidateOrders(const TBigInt& p, int32_t minOrderBits, TBigInt& a, TBigInt& b, TBigInt& h,
                        TBigInt& n, TECPoint& G, bool& ok);

// n := |order| stripped of every prime factor below 10000, h := order / n; ok when n has at
// least minOrderBits bits, is not 1 and passes 4 Miller-Rabin rounds. ok false (a zero
// order too): n and h are empty.
void ScreenOrder(const TBigInt& order, int32_t minOrderBits, TBigInt& h, TBigInt& n, bool& ok);

// a, b := the CM curve coefficients a0, b0 for D; any other D leaves both as they were.
void CmCurveCoefficients(uint8_t D, TBigInt& a, TBigInt& b);

// Twists (a, b) (holding a0, b0 on entry) by c = 1, 2, ... until a point G = h*Q of order n
// is found; a, b are returned reduced into [0, p), and so are G's coordinates (G.X is reduced
// modulo p when the point search stepped past p - 1, which only a tiny field makes it do). If
// no c below p gives one (h*n the order of no twist; only a tiny field gets there in practice)
// G := O and a, b keep their values.
void BuildCurveForOrder(const TBigInt& p, const TBigInt& h, const TBigInt& n, uint8_t D, TBigInt& a,
                        TBigInt& b, TECPoint& G);

// singular := 4a^3 + 27b^2 = 0 (mod p).
void IsSingularCurve(const TBigInt& p, const TBigInt& a, const TBigInt& b, bool& singular);

// GenerateCmCurve repeated from the prime it found until IsSingularCurve is false.
void GenerateNonSingularCurve(TBigInt& p, TBigInt& a, TBigInt& b, TBigInt& h, TBigInt& n,
                              int32_t minOrderBits, TECPoint& G);

}  // namespace velmorax
