// The table of odd primes below 10000, sieved at compile time so that it is constant-
// initialised: other static initialisers may read it before main.
#include <array>
#include <cstdint>

#include "SmallPrimeSieve.h"
#include "velmorax/BigInt.h"

namespace velmorax {

constinit const std::array<uint32_t, 1228> SmallPrimes = sieve::OddPrimesBelowLimit();

static_assert(sieve::OddPrimesBelowLimit().front() == 3 &&
              sieve::OddPrimesBelowLimit().back() == 9973);

}  // namespace velmorax
