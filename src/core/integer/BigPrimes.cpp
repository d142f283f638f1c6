// Trial division by the small-prime table (the strong probable-prime test and the prime
// search run on the field engine: field/FieldPrimality.cpp).
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "BigIntChecks.h"
#include "BigLimbs.h"
#include "SmallPrimeSieve.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

// Trial division reads the number once per run of consecutive table primes whose product
// stays within 2^33, instead of once per prime: the remainder by the product fits 33 bits,
// so shifting in a 31-bit digit stays within 64 bits. The remainder by each prime of the
// run then comes from that one 64-bit value.
constexpr uint64_t kRunProductLimit = uint64_t{1} << 33;

struct TPrimeRun {
  uint64_t Product;
  uint16_t First;  // index of the run's first prime in SmallPrimes
  uint16_t End;    // one past its last
};

struct TPrimeRuns {
  std::array<TPrimeRun, sieve::kSmallPrimeCount> Runs{};
  std::size_t Count = 0;
};

// The same primes as SmallPrimes, available at compile time.
constexpr std::array<uint32_t, sieve::kSmallPrimeCount> kTablePrimes = sieve::OddPrimesBelowLimit();

constexpr TPrimeRuns BuildPrimeRuns() {
  TPrimeRuns table;
  TPrimeRun run{1, 0, 0};
  for (std::size_t i = 0; i < kTablePrimes.size(); ++i) {
    if (run.Product * kTablePrimes[i] > kRunProductLimit) {
      run.End = static_cast<uint16_t>(i);
      table.Runs[table.Count++] = run;
      run = TPrimeRun{1, static_cast<uint16_t>(i), 0};
    }
    run.Product *= kTablePrimes[i];
  }
  run.End = static_cast<uint16_t>(kTablePrimes.size());
  table.Runs[table.Count++] = run;
  return table;
}

constexpr TPrimeRuns kPrimeRuns = BuildPrimeRuns();

}  // namespace

void BigTrialDivision(const TBigInt& n, bool& ok) {
  if ((n.Limbs[1] & 1u) == 0) {
    ok = false;
    return;
  }
  for (std::size_t r = 0; r < kPrimeRuns.Count; ++r) {
    const TPrimeRun& run = kPrimeRuns.Runs[r];
    const uint64_t rest = limbs::ModDigitsBy(limbs::DigitsOf(n), limbs::Count(n), run.Product);
    for (uint32_t i = run.First; i < run.End; ++i) {
      if (rest % kTablePrimes[i] == 0) {
        ok = false;
        return;
      }
    }
  }
  ok = true;
}

}  // namespace velmorax
