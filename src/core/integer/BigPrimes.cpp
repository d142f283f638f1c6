// Trial division, the strong probable-prime test and the upward prime search.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "BigIntChecks.h"
#include "BigLimbs.h"
#include "SmallPrimeSieve.h"
#include "velmorax/BigInt.h"
#include "velmorax/Random.h"

namespace velmorax {
namespace {

// Miller-Rabin draws its bases from the first 1227 table entries; 9973 is never drawn.
constexpr int32_t kBaseChoices = 1227;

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

TBigInt SmallValue(uint32_t v) {
  TBigInt a;
  a.Limbs = {1, v};
  return a;
}

bool MagnitudeEquals(const TBigInt& a, const TBigInt& b) {
  return BigCompareAbs(a, b) == moEqual;
}

// One strong-probable-prime round for the given base, with n - 1 = 2^s * d.
bool PassesBase(const TBigInt& base, const TBigInt& n, const TBigInt& nMinusOne, const TBigInt& d,
                uint32_t s, const TBigInt& one, TBigInt& y, TBigInt& scratch) {
  BigPowMod(base, d, n, y);
  if (MagnitudeEquals(y, one) || MagnitudeEquals(y, nMinusOne)) return true;
  for (uint32_t squaring = 1; squaring < s; ++squaring) {
    BigSquareMod(y, n, scratch);
    std::swap(y, scratch);
    if (MagnitudeEquals(y, nMinusOne)) return true;
    if (MagnitudeEquals(y, one)) return false;
  }
  return false;
}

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

void BigMillerRabin(const TBigInt& n, uint32_t count, bool& ok) {
  ReseedFromClock();
  // Outside its domain the test would loop for ever (n = 1) or hand an even modulus to the
  // Montgomery power, so such an n is simply reported not prime.
  if (!limbs::IsOddAtLeastThree(n)) {
    ok = false;
    return;
  }
  TBigInt nMinusOne;
  BigCopy(n, nMinusOne);
  nMinusOne.Limbs[1] -= 1;  // n is odd: no borrow
  TBigInt d;
  BigCopy(nMinusOne, d);
  uint32_t s = 0;
  while ((d.Limbs[1] & 1u) == 0) {
    BigShiftRight1(d);
    ++s;
  }
  const TBigInt one = SmallValue(1);
  TBigInt base = SmallValue(0);
  TBigInt y;
  TBigInt scratch;
  ok = true;
  for (uint32_t round = 0; round < count && ok; ++round) {
    base.Limbs[1] = SmallPrimes[static_cast<std::size_t>(RandomBelow(kBaseChoices))];
    // A prime base divisible by n is n itself, a prime the strong test cannot judge (its
    // power is 0), so it passes the round.
    ok = MagnitudeEquals(base, n) || PassesBase(base, n, nMinusOne, d, s, one, y, scratch);
  }
}

void BigIsProbablePrime(const TBigInt& n, uint32_t count, bool& ok) {
  BigTrialDivision(n, ok);
  if (ok) BigMillerRabin(n, count, ok);
}

void BigNextPrime(TBigInt& n, uint8_t count) {
  // Every odd number from 3 to 10005 fails trial division, and nothing else happens to
  // it, so a lower start may begin at 10005; a negative start (whose magnitude the
  // stepping would grow) is one of them.
  static const TBigInt lowestOddStart = SmallValue(10005);
  if (n.Sign == 0 || BigCompareAbs(n, lowestOddStart) == moSmaller) BigCopy(lowestOddStart, n);
  n.Limbs[1] |= 1u;  // an even lowest digit gains 1; no carry can arise
  static const TBigInt two = SmallValue(2);
  bool ok = false;
  do {
    BigAddInPlace(n, two);
    BigIsProbablePrime(n, count, ok);
  } while (!ok);
  VELMORAX_CHECK_NORMAL(n);
}

}  // namespace velmorax
