#include "PrimeTest.h"

#include <algorithm>

namespace velmorax {

namespace {

// Below 10^8 every composite has a prime factor below 10^4, so the library's table of small
// primes decides these values exactly.
constexpr uint32_t kExactLimit = 100000000;

}  // namespace

void IsPrimeAnySize(const TBigInt& n, uint32_t rounds, bool& prime) {
  if (n.Sign == 0) {
    prime = false;
    return;
  }
  // 10^8 is below 2^31, so an exact-range value is a single digit.
  const uint32_t value = n.Limbs[1];
  if (n.Limbs[0] == 1 && value < kExactLimit) {
    if (value <= SmallPrimes.back()) {
      prime = value == 2 || std::binary_search(SmallPrimes.begin(), SmallPrimes.end(), value);
    } else {
      BigTrialDivision(n, prime);
    }
    return;
  }
  // Above the table of small primes, trial division only removes composites.
  BigIsProbablePrime(n, rounds, prime);
}

}  // namespace velmorax
