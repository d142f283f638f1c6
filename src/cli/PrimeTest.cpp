#include "PrimeTest.h"

namespace velmorax {

namespace {

constexpr uint64_t kExactLimit = 100000000;

// value := n when it fits in 62 bits; false otherwise.
bool SmallValue(const TBigInt& n, uint64_t& value) {
  if (n.Limbs[0] > 2) return false;
  value = n.Limbs[1];
  if (n.Limbs[0] == 2) value |= static_cast<uint64_t>(n.Limbs[2]) << 31;
  return true;
}

bool IsPrimeByTrialDivision(uint64_t value) {
  if (value < 2) return false;
  if (value % 2 == 0) return value == 2;
  for (uint64_t d = 3; d * d <= value; d += 2) {
    if (value % d == 0) return false;
  }
  return true;
}

}  // namespace

void IsPrimeAnySize(const TBigInt& n, uint32_t rounds, bool& prime) {
  if (n.Sign == 0) {
    prime = false;
    return;
  }
  uint64_t value = 0;
  if (SmallValue(n, value) && value < kExactLimit) {
    prime = IsPrimeByTrialDivision(value);
    return;
  }
  // Above the table of small primes, trial division only removes composites.
  BigIsProbablePrime(n, rounds, prime);
}

}  // namespace velmorax
