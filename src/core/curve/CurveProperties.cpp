/*
 * Implements the single parameter tests behind the checks, plus the exact primality helper they
 * share. Each test first marks its finding as a pass, and only overwrites it through Fail, so a
 * test that returns early after a failure keeps that failure's fault. Tests that read big values
 * check bit lengths before any costly arithmetic. Primality goes through IsPrimeAnySize, which
 * answers exactly for small single-digit values and probabilistically above them.
 */
#include "CurveProperties.h"

#include <algorithm>

#include "CurveValues.h"

namespace velmorax::curve {

namespace {

// Below 10^8 every composite has a prime factor below 10^4, so the table of small primes
// decides these values exactly; the probable-prime test would turn the small primes
// themselves away in its trial division.
constexpr uint32_t kExactPrimeLimit = 100000000;

// Number carries the offending bit length or embedding degree, and is 0 for faults that have no
// count.
void Fail(TCheckFinding& finding, TCurveFault fault, TCurveValue value, uint32_t number = 0) {
  finding.Verdict = vdFail;
  finding.Fault = fault;
  finding.Value = value;
  finding.Number = number;
}

void Pass(TCheckFinding& finding) {
  finding.Verdict = vdPass;
  finding.Fault = cfNone;
}

// prime := n is prime, for every size: exact below 10^8, else `rounds` strong rounds.
void IsPrimeAnySize(const TBigInt& n, uint32_t rounds, bool& prime) {
  // Zero is answered at once; for any other value only the lowest digit and the digit count are
  // read before choosing a path.
  if (n.Sign == 0) {
    prime = false;
    return;
  }
  // 10^8 is below 2^31, so a value of the exact range is a single digit.
  const uint32_t value = values::Digit(n, 0);
  if (values::DigitCount(n) == 1 && value < kExactPrimeLimit) {
    // Values up to the table's largest prime are looked up directly. Larger values below the limit
    // go to trial division, which the table decides exactly there.
    if (value <= SmallPrimes.back()) {
      // The table starts at 3.
      prime = value == 2 || std::binary_search(SmallPrimes.begin(), SmallPrimes.end(), value);
    } else {
      BigTrialDivision(n, prime);
    }
    return;
  }
  BigIsProbablePrime(n, rounds, prime);
}

bool Equal(const TBigInt& a, const TBigInt& b) {
  return a.Sign == b.Sign && BigCompareAbs(a, b) == moEqual;
}

// Sign must be 1, so zero or a negative value counts as out of range; a coefficient a or b of 0
// fails TestCoefficients.
bool BelowP(const TBigInt& value, const TBigInt& p) {
  return value.Sign == 1 && BigCompareAbs(value, p) == moSmaller;
}

void MakePoint(const TBigInt& x, const TBigInt& y, TECPoint& point) {
  BigCopy(x, point.X);
  BigCopy(y, point.Y);
  point.Infinity = false;
}

}  // namespace

void TestFieldPrime(const TCurveParameters& set, uint32_t rounds, TCheckFinding& finding) {
  Pass(finding);
  // The size comes first: a prime test on an unbounded value is the costliest step.
  const uint32_t bits = BitLength(set.P);
  if (bits > kMaxCurveValueBits) return Fail(finding, cfTooManyBits, cxP, bits);
  // 2 and 3 are rejected as too small before the prime test runs.
  if (set.P.Sign == 0 || BigCompareAbs(set.P, Small(3)) != moGreater) {
    return Fail(finding, cfFieldTooSmall, cxP);
  }
  bool prime = false;
  IsPrimeAnySize(set.P, rounds, prime);
  if (!prime) Fail(finding, cfNotPrime, cxP);
}

void TestOrderPrime(const TCurveParameters& set, uint32_t rounds, uint32_t minBits,
                    TCheckFinding& finding) {
  Pass(finding);
  const uint32_t bits = BitLength(set.N);
  if (bits > kMaxCurveValueBits) return Fail(finding, cfTooManyBits, cxN, bits);
  bool prime = false;
  IsPrimeAnySize(set.N, rounds, prime);
  if (!prime) return Fail(finding, cfNotPrime, cxN);
  // The size is judged only after primality, so a small composite n reports cfNotPrime, not
  // cfOrderTooSmall.
  if (bits < minBits) Fail(finding, cfOrderTooSmall, cxN, bits);
}

void TestCoefficients(const TCurveParameters& set, TCheckFinding& finding) {
  Pass(finding);
  if (!BelowP(set.A, set.P)) return Fail(finding, cfNotBelowP, cxA);
  if (!BelowP(set.B, set.P)) Fail(finding, cfNotBelowP, cxB);
}

void TestPointInRange(TCurveValue xName, const TBigInt& x, const TBigInt& y,
                      const TCurveParameters& set, TCheckFinding& finding) {
  Pass(finding);
  if (!BelowP(x, set.P)) return Fail(finding, cfNotBelowP, xName);
  // The y name follows the x name in TCurveValue.
  if (!BelowP(y, set.P)) Fail(finding, cfNotBelowP, static_cast<TCurveValue>(xName + 1));
}

void TestNotSingular(const TCurveParameters& set, TCheckFinding& finding) {
  Pass(finding);
  bool singular = true;
  IsSingularCurve(set.P, set.A, set.B, singular);
  if (singular) Fail(finding, cfSingular, cxP);
}

void TestOnCurve(TCurveValue xName, const TBigInt& x, const TBigInt& y, const TCurveParameters& set,
                 TCheckFinding& finding) {
  Pass(finding);
  TBigInt left, xSquared, xCubed, ax, partial, right;
  // Both sides are reduced mod p, so Equal compares residues. For example, with p = 5, a = b = 1
  // and the point (0, 1), the left side is 1 and the right side is 0 + 0 + 1 = 1, so the point
  // passes.
  BigSquareMod(y, set.P, left);
  BigSquareMod(x, set.P, xSquared);
  BigMulMod(xSquared, x, set.P, xCubed);
  BigMulMod(set.A, x, set.P, ax);
  BigAddMod(xCubed, ax, set.P, partial);
  BigAddMod(partial, set.B, set.P, right);
  if (!Equal(left, right)) Fail(finding, cfNotOnCurve, xName);
}

void TestAnnihilated(TCurveValue xName, const TBigInt& x, const TBigInt& y,
                     const TCurveParameters& set, TCheckFinding& finding) {
  Pass(finding);
  TECPoint point, product;
  MakePoint(x, y, point);
  EcPointMultiply(point, set.P, set.A, set.N, product);
  // A product at infinity means n annihilates the point, and the pass set at the start stands.
  if (product.Infinity) return;
  // A point with y = 0 is its own negative: its order is 2, whatever n was meant to be.
  Fail(finding, IsZero(y) ? cfPointOfOrderTwo : cfNotAnnihilated, xName);
}

void TestHasseBound(const TCurveParameters& set, TCheckFinding& finding) {
  Pass(finding);
  if (IsZero(set.H)) return Fail(finding, cfCofactorZero, cxH);
  // (p + 1 - h*n)^2 <= 4p is |p + 1 - h*n| <= 2*sqrt(p) without a square root.
  TBigInt order, pPlusOne, trace, traceSquared, fourP;
  BigMul(set.H, set.N, order);
  BigAdd(set.P, Small(1), pPlusOne);
  // For example, with p = 7 and h = 1: n = 11 gives a trace of -3, and 9 <= 28 passes; n = 17
  // gives -9, and 81 > 28 fails.
  BigSub(pPlusOne, order, trace);
  BigSquare(trace, traceSquared);
  BigCopy(set.P, fourP);
  BigMulSmallInPlace(fourP, 4);
  if (BigCompareAbs(traceSquared, fourP) == moGreater) Fail(finding, cfOutsideHasse, cxH);
}

void TestPublicKey(const TCurveParameters& set, bool reduceX, TCheckFinding& finding) {
  Pass(finding);
  const uint32_t bits = BitLength(set.X);
  if (bits > kMaxCurveValueBits) return Fail(finding, cfTooManyBits, cxX, bits);
  TBigInt scalar;
  if (reduceX) {
    BigMod(set.X, set.N, scalar);
  } else {
    BigCopy(set.X, scalar);
  }
  TECPoint base, product;
  MakePoint(set.Gx, set.Gy, base);
  // X is the private key: its multiple runs on the constant-time path.
  EcPointMultiplySecret(base, set.P, set.A, set.N, scalar, product);
  // An infinite product is reported as its own fault and is never compared with R.
  if (product.Infinity) return Fail(finding, cfPublicKeyInfinity, cxX);
  if (!Equal(product.X, set.Rx) || !Equal(product.Y, set.Ry)) {
    Fail(finding, cfPublicKeyDiffers, cxRx);
  }
}

void TestNotAnomalous(const TCurveParameters& set, TCheckFinding& finding) {
  Pass(finding);
  if (BigCompareAbs(set.N, set.P) == moEqual) Fail(finding, cfAnomalous, cxN);
}

void TestEmbeddingDegree(const TCurveParameters& set, TCheckFinding& finding) {
  Pass(finding);
  TBigInt base, power, next;
  // At step k, power holds p^k mod n, so a value of 1 means n divides p^k - 1. For example, p = 7
  // and n = 3 give base 1, which fails at k = 1 with Number 1.
  BigMod(set.P, set.N, base);
  BigCopy(base, power);
  for (uint32_t k = 1; k <= kMaxEmbeddingDegree; ++k) {
    if (MagnitudeIs(power, 1)) return Fail(finding, cfEmbeddingDegree, cxN, k);
    BigMulMod(power, base, set.N, next);
    BigCopy(next, power);
  }
}

void TestPrivateKeyUsable(const TCurveParameters& set, TCheckFinding& finding) {
  Pass(finding);
  if (IsZero(set.X)) return Fail(finding, cfPrivateKeyZero, cxX);
  const uint32_t bits = BitLength(set.X);
  if (bits > kMaxCurveValueBits) return Fail(finding, cfTooManyBits, cxX, bits);
  TBigInt remainder;
  BigMod(set.X, set.N, remainder);
  // X = 0 is caught first, so a zero remainder here comes from a nonzero multiple of n.
  if (IsZero(remainder)) Fail(finding, cfPrivateKeyMultiple, cxX);
}

void TestOrderSize(const TCurveParameters& set, uint32_t minBits, bool warnOnly,
                   TCheckFinding& finding) {
  Pass(finding);
  const uint32_t bits = BitLength(set.N);
  if (bits >= minBits) return;
  Fail(finding, cfOrderTooSmall, cxN, bits);
  // Only the verdict is lowered to vdWarn; Fault, Value and the bit count set by Fail stay in the
  // finding.
  if (warnOnly) finding.Verdict = vdWarn;
}

void TestPrivateKeyReduced(const TCurveParameters& set, TCheckFinding& finding) {
  Pass(finding);
  if (IsZero(set.X)) {
    Fail(finding, cfPrivateKeyZero, cxX);
  } else if (BigCompareAbs(set.X, set.N) != moSmaller) {
    Fail(finding, cfPrivateKeyAboveN, cxX);
  } else {
    // The in-range case returns and keeps the pass; both faulting branches fall through to the
    // downgrade below.
    return;
  }
  finding.Verdict = vdWarn;
}

}  // namespace velmorax::curve
