// A prime test that is right for every size, small values included: the library's
// probable-prime test starts with trial division, which turns away the small primes
// themselves, so it only answers for values above its table.
#pragma once

#include <cstdint>

#include "velmorax/BigInt.h"

namespace velmorax {

// Strong probable-prime rounds the checker runs, for a chance of at most 4^-40 that a
// composite passes.
constexpr uint32_t kCheckPrimeRounds = 40;

// prime := n is prime: decided exactly below 10^8, otherwise by trial division and `rounds`
// strong probable-prime rounds. Negative values, 0 and 1 are not prime.
void IsPrimeAnySize(const TBigInt& n, uint32_t rounds, bool& prime);

}  // namespace velmorax
