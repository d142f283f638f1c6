// Checks of elliptic-curve domain parameters and a key pair that trust nothing about where
// they came from: every property the signatures rely on is tested with the library's own
// arithmetic, point arithmetic runs only on values already shown to be in range and on the
// curve, and sizes are bounded first, so no input costs more than a set the generator makes.
// The results are records (which check, which verdict, which fault); wording them is the
// caller's business.
#pragma once

#include <cstdint>
#include <vector>

#include "velmorax/BigInt.h"

namespace velmorax {

// Largest p, n and X accepted, in bits: the generator's largest field (1024 bits) plus a
// margin for its prime search stepping past the start and for an n one bit above p.
constexpr uint32_t kMaxCurveValueBits = 1088;
// Below this size of n (the window's minimum) a set is weak: check warns.
constexpr uint32_t kRecommendedOrderBits = 60;
// Below this size of n, sign and verify refuse the set: with so few nonces a signature may
// not exist at all (n = 2 has one nonce), and the generator never makes such an n.
constexpr uint32_t kMinSigningOrderBits = 16;
// Strong probable-prime rounds for certifying a set (a composite passes with a chance of at
// most 4^-40) and for using one (sign, verify: the values must only not mislead the
// arithmetic).
constexpr uint32_t kCertifyPrimeRounds = 40;
constexpr uint32_t kUsePrimeRounds = 16;

// The values a set holds. h, X and R (Rx, Ry) are optional; the flags say which are there.
struct TCurveParameters {
  TBigInt P, A, B, N, H, Gx, Gy, X, Rx, Ry;
  bool HasH = false;
  bool HasX = false;
  bool HasR = false;
};

// The properties, in the order CheckCurveParameters reports them.
enum TCurveCheck : uint8_t {
  ccFieldPrime,         // p is a prime above 3 (of at most kMaxCurveValueBits bits)
  ccOrderPrime,         // n is a prime (of at most kMaxCurveValueBits bits)
  ccCoefficients,       // a, b in 0 .. p-1
  ccBaseInRange,        // Gx, Gy in 0 .. p-1
  ccKeyInRange,         // Rx, Ry in 0 .. p-1
  ccNotSingular,        // 4a^3 + 27b^2 != 0 (mod p)
  ccBaseOnCurve,        // G satisfies the curve equation
  ccKeyOnCurve,         // R satisfies the curve equation
  ccBaseOrder,          // n*G = O
  ccKeyOrder,           // n*R = O
  ccHasseBound,         // |p + 1 - h*n| <= 2 sqrt(p)
  ccPublicKey,          // R = X*G
  ccNotAnomalous,       // n != p
  ccEmbeddingDegree,    // n divides no p^k - 1 for k <= kMaxEmbeddingDegree
  ccOrderSize,          // n has at least kRecommendedOrderBits bits (a warning)
  ccPrivateKeyReduced,  // X lies in 1 .. n-1 (a warning)
};
constexpr uint32_t kCurveCheckCount = 16;

// The largest k for which n | p^k - 1 counts as a small embedding degree (pairings move the
// discrete logarithm into GF(p^k)).
constexpr uint32_t kMaxEmbeddingDegree = 20;

enum TVerdict : uint8_t {
  vdPass,
  vdFail,
  vdWarn,           // holds, but the set is weak in this respect
  vdNotRun,         // a check it builds on did not pass, so running it would prove nothing
  vdNotApplicable,  // the set lacks an optional value it needs (h, X or R)
};

// The value (or the point, by its x name) a fault is about.
enum TCurveValue : uint8_t { cxP, cxA, cxB, cxN, cxH, cxGx, cxGy, cxX, cxRx, cxRy };

enum TCurveFault : uint8_t {
  cfNone,
  cfTooManyBits,         // Value has Number bits, above kMaxCurveValueBits
  cfFieldTooSmall,       // p <= 3: no curve of this form
  cfNotPrime,            // Value (p or n) is not a prime
  cfOrderTooSmall,       // n has Number bits (below the size the caller asked for)
  cfNotBelowP,           // Value is not below p
  cfSingular,            // 4a^3 + 27b^2 = 0 (mod p)
  cfNotOnCurve,          // the point named by Value (cxGx: G, cxRx: R) is off the curve
  cfPointOfOrderTwo,     // the point named by Value has y = 0, so order 2, not n
  cfNotAnnihilated,      // n times the point named by Value is not O
  cfCofactorZero,        // h = 0
  cfOutsideHasse,        // h*n cannot be the number of points
  cfPublicKeyInfinity,   // X*G = O
  cfPublicKeyDiffers,    // X*G != R
  cfAnomalous,           // n = p
  cfEmbeddingDegree,     // n divides p^Number - 1
  cfPrivateKeyZero,      // X = 0
  cfPrivateKeyMultiple,  // X is a multiple of n
  cfPrivateKeyAboveN,    // X >= n (works as X mod n)
  cfMissing,             // vdNotApplicable: Value is not in the set
  cfBlocked,             // vdNotRun: BlockedBy lists the checks that did not pass
};

struct TCheckFinding {
  TCurveCheck Check = ccFieldPrime;
  TVerdict Verdict = vdPass;
  TCurveFault Fault = cfNone;
  TCurveValue Value = cxP;
  uint32_t Number = 0;                 // bits or degree, as the fault says
  std::vector<TCurveCheck> BlockedBy;  // for vdNotRun, in check order
};

// findings := one finding per TCurveCheck, in order, on parameters (which must hold p a b n
// Gx Gy; h, X, R as flagged), with primes tested by `rounds` strong probable-prime rounds.
// Never throws; any record contents are judged, never trusted.
void CheckCurveParameters(const TCurveParameters& parameters, uint32_t rounds,
                          std::vector<TCheckFinding>& findings);

// passed := no finding is vdFail or vdNotRun, and none is vdWarn when warningsFail.
void CurveChecksPassed(const std::vector<TCheckFinding>& findings, bool warningsFail, bool& passed);

// first := the first fault among what signing needs, tested in this order with
// kUsePrimeRounds: p a prime above 3, n a prime of kMinSigningOrderBits to
// kMaxCurveValueBits bits, a, b, G in range, a non-singular curve with G on it, n*G = O,
// X >= 1 of at most kMaxCurveValueBits bits and not a multiple of n. first.Verdict is
// vdPass when all hold.
void CheckSigningParameters(const TCurveParameters& parameters, TCheckFinding& first);

// As CheckSigningParameters without X, plus R in range and on the curve.
void CheckVerifyingParameters(const TCurveParameters& parameters, TCheckFinding& first);

}  // namespace velmorax
