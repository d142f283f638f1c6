// The compile-time sieve behind SmallPrimes, shared with the code that lays out its own
// constant tables over the same primes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmorax::sieve {

inline constexpr uint32_t kSmallPrimeLimit = 10000;
inline constexpr std::size_t kSmallPrimeCount = 1228;

// The odd primes below 10000, ascending. A wrong count stops the compile-time evaluation
// (the checked element access throws there).
constexpr std::array<uint32_t, kSmallPrimeCount> OddPrimesBelowLimit() {
  std::array<bool, kSmallPrimeLimit> composite{};
  for (uint32_t i = 2; i * i < kSmallPrimeLimit; ++i) {
    if (composite[i]) continue;
    for (uint32_t k = i * i; k < kSmallPrimeLimit; k += i) composite[k] = true;
  }
  std::array<uint32_t, kSmallPrimeCount> primes{};
  std::size_t count = 0;
  for (uint32_t i = 3; i < kSmallPrimeLimit; i += 2) {
    if (!composite[i]) primes.at(count++) = i;
  }
  if (count != primes.size()) primes.at(primes.size()) = 0;
  return primes;
}

}  // namespace velmorax::sieve
