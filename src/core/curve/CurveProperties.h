// The single properties behind the parameter checks. Each writes Verdict (vdPass or vdFail)
// and, on a failure, Fault, Value and Number of the finding; the caller sets Check and
// decides beforehand that the values it reads are safe to compute with.
#pragma once

#include <cstdint>

#include "velmorax/CurveChecks.h"

namespace velmorax::curve {

// p is a prime above 3 with at most kMaxCurveValueBits bits.
void TestFieldPrime(const TCurveParameters& set, uint32_t rounds, TCheckFinding& finding);

// n is a prime with minBits to kMaxCurveValueBits bits.
void TestOrderPrime(const TCurveParameters& set, uint32_t rounds, uint32_t minBits,
                    TCheckFinding& finding);

// a and b lie below p.
void TestCoefficients(const TCurveParameters& set, TCheckFinding& finding);

// x and y (named by xName, cxGx or cxRx) lie below p.
void TestPointInRange(TCurveValue xName, const TBigInt& x, const TBigInt& y,
                      const TCurveParameters& set, TCheckFinding& finding);

// 4a^3 + 27b^2 != 0 (mod p); p prime, a and b below p.
void TestNotSingular(const TCurveParameters& set, TCheckFinding& finding);

// (x, y) satisfies y^2 = x^3 + a*x + b (mod p); all values below p.
void TestOnCurve(TCurveValue xName, const TBigInt& x, const TBigInt& y, const TCurveParameters& set,
                 TCheckFinding& finding);

// n*(x, y) = O; the point on the curve, p and n bounded primes.
void TestAnnihilated(TCurveValue xName, const TBigInt& x, const TBigInt& y,
                     const TCurveParameters& set, TCheckFinding& finding);

// h >= 1 and (p + 1 - h*n)^2 <= 4p.
void TestHasseBound(const TCurveParameters& set, TCheckFinding& finding);

// X*G = R (X reduced modulo n first when reduceX: n is then known to be G's order).
void TestPublicKey(const TCurveParameters& set, bool reduceX, TCheckFinding& finding);

// n != p.
void TestNotAnomalous(const TCurveParameters& set, TCheckFinding& finding);

// n divides no p^k - 1 for k <= kMaxEmbeddingDegree; n a bounded prime.
void TestEmbeddingDegree(const TCurveParameters& set, TCheckFinding& finding);

// X >= 1, of at most kMaxCurveValueBits bits, and not a multiple of n (n >= 1).
void TestPrivateKeyUsable(const TCurveParameters& set, TCheckFinding& finding);

// n has at least minBits bits; a failure is reported as vdWarn when warnOnly.
void TestOrderSize(const TCurveParameters& set, uint32_t minBits, bool warnOnly,
                   TCheckFinding& finding);

// X lies below n (n >= 1); otherwise vdWarn.
void TestPrivateKeyReduced(const TCurveParameters& set, TCheckFinding& finding);

}  // namespace velmorax::curve
