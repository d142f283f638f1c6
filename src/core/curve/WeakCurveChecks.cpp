// The checks that name the weak shapes the generator can make on request: a supersingular
// order, a small subgroup beside a large cofactor, and a twist whose order has no large
// prime factor (an invalid-curve attack on the twist then learns the key piece by piece).
#include <cstdint>
#include <vector>

#include "CurveProperties.h"
#include "CurveValues.h"
#include "velmorax/BigInt.h"
#include "velmorax/CurveChecks.h"

namespace velmorax::curve {

namespace {

constexpr uint32_t kTwistTrialLimit = 1u << 20;
constexpr uint32_t kTwistPrimeRounds = 20;

// The odd primes below kTwistTrialLimit, built once (a thread-safe static).
const std::vector<uint32_t>& TrialPrimes() {
  static const std::vector<uint32_t> primes = [] {
    std::vector<bool> composite(kTwistTrialLimit, false);
    std::vector<uint32_t> list;
    for (uint32_t i = 3; i < kTwistTrialLimit; i += 2) {
      if (composite[i]) continue;
      list.push_back(i);
      for (uint64_t j = uint64_t{i} * i; j < kTwistTrialLimit; j += 2 * uint64_t{i}) {
        composite[j] = true;
      }
    }
    return list;
  }();
  return primes;
}

void Warn(TCheckFinding& finding, TCurveFault fault, uint32_t number) {
  finding.Verdict = vdWarn;
  finding.Fault = fault;
  finding.Value = cxH;
  finding.Number = number;
}

}  // namespace

void TestNotSupersingular(const TCurveParameters& set, TCheckFinding& finding) {
  finding.Verdict = vdPass;
  TBigInt order, pPlusOne;
  BigMul(set.H, set.N, order);
  BigAdd(set.P, Small(1), pPlusOne);
  if (BigCompareAbs(order, pPlusOne) == moEqual) {
    finding.Verdict = vdFail;
    finding.Fault = cfSupersingular;
    finding.Value = cxH;
  }
}

void TestSubgroupSize(const TCurveParameters& set, TCheckFinding& finding) {
  finding.Verdict = vdPass;
  const uint32_t bits = BitLength(set.N);
  if (2 * bits < BitLength(set.P)) {
    finding.Verdict = vdFail;
    finding.Fault = cfSmallSubgroup;
    finding.Value = cxN;
    finding.Number = bits;
  }
}

void TestTwistSecurity(const TCurveParameters& set, TCheckFinding& finding) {
  finding.Verdict = vdPass;
  const uint32_t wanted = (BitLength(set.P) + 1) / 2;
  // The twist's order 2(p + 1) - h*n, positive within the Hasse interval.
  TBigInt rest, order;
  BigAdd(set.P, Small(1), rest);
  BigAdd(rest, rest, rest);
  BigMul(set.H, set.N, order);
  BigSubInPlace(rest, order);
  // Only an order outside the Hasse interval is 0 or below; it has no factors to speak of.
  if (rest.Sign == 0 || IsZero(rest)) return Warn(finding, cfTwistUnknown, 0);
  while (!IsOdd(rest)) BigShiftRight1(rest);
  uint32_t largestBits = 2;  // the factor 2, or 1 when there is none: below any wanted size
  for (const uint32_t q : TrialPrimes()) {
    uint32_t r = 0;
    BigModSmall(rest, q, r);
    if (r != 0) continue;
    do {
      BigDivSmallInPlace(rest, q, r);
      BigModSmall(rest, q, r);
    } while (r == 0);
    largestBits = BitLength(Small(q));
  }
  if (!MagnitudeIs(rest, 1)) {
    bool prime = false;
    BigMillerRabin(rest, kTwistPrimeRounds, prime);
    const uint32_t restBits = BitLength(rest);
    // A composite rest with no factor below 2^20 has a prime factor of at least half its bits.
    const uint32_t bound = prime ? restBits : restBits / 2;
    if (bound >= wanted) return;
    if (!prime) return Warn(finding, cfTwistUnknown, restBits);
    largestBits = restBits;
  }
  if (largestBits < wanted) Warn(finding, cfTwistFactor, largestBits);
}

}  // namespace velmorax::curve
