// The strong probable-prime test and the upward prime search on the field engine: one field
// context per tested number serves all its rounds, and the search steps through the
// survivors of a small-prime sieve, so the test only meets numbers trial division passes.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "BigIntChecks.h"
#include "MontgomeryField.h"
#include "PrimeCandidates.h"
#include "PrimeStepper.h"
#include "ResidueArithmetic.h"
#include "SmallValues.h"
#include "velmorax/BigInt.h"
#include "velmorax/Random.h"

namespace velmorax {
namespace {

// Miller-Rabin draws its bases from the first 1227 table entries; 9973 is never drawn.
constexpr int32_t kBaseChoices = 1227;

// count rounds with n - 1 = 2^s * d; a base equal to n passes.
template <class Residues>
bool StrongProbablePrime(const Residues& residues, const TBigInt& n, const TBigInt& d, uint32_t s,
                         uint32_t count) {
  typename Residues::Element y;
  for (uint32_t round = 0; round < count; ++round) {
    const uint32_t base = SmallPrimes[static_cast<std::size_t>(RandomBelow(kBaseChoices))];
    // A prime base divisible by n is n itself, a prime the strong test cannot judge (its
    // power is 0), so it passes the round.
    if (values::MagnitudeIs(n, base)) continue;
    residues.PowerOfSmall(base, d, y);
    if (residues.Equal(y, residues.One()) || residues.Equal(y, residues.MinusOne())) continue;
    bool passed = false;
    for (uint32_t squaring = 1; squaring < s && !passed; ++squaring) {
      residues.Square(y, y);
      if (residues.Equal(y, residues.MinusOne())) passed = true;
      if (residues.Equal(y, residues.One())) return false;
    }
    if (!passed) return false;
  }
  return true;
}

}  // namespace

void BigMillerRabin(const TBigInt& n, uint32_t count, bool& ok) {
  ReseedFromClock();
  // Outside its domain the test would loop for ever (n = 1) or hand an even modulus to the
  // Montgomery power, so such an n is simply reported not prime.
  if (!values::IsOddAtLeastThree(n)) {
    ok = false;
    return;
  }
  TBigInt d;
  uint32_t s = 0;
  field::SplitOffTwos(n, d, s);
  ok = field::WithResidues(
      n, [&](const auto& residues) { return StrongProbablePrime(residues, n, d, s, count); });
}

void BigIsProbablePrime(const TBigInt& n, uint32_t count, bool& ok) {
  BigTrialDivision(n, ok);
  if (ok) BigMillerRabin(n, count, ok);
}

namespace field {

PrimeStepper::PrimeStepper(const TBigInt& start) {
  // Every odd number from 3 to 10005 fails trial division, and nothing else happens to
  // it, so a lower start may begin at 10005; a negative start (whose magnitude the
  // stepping would grow) is one of them.
  TBigInt from;
  const TBigInt lowestOddStart = values::Small(10005);
  if (!values::HoldsNumber(start) || start.Sign == 0 ||
      BigCompareAbs(start, lowestOddStart) == moSmaller) {
    BigCopy(lowestOddStart, from);
  } else {
    BigCopy(start, from);
  }
  if (!values::IsOdd(from)) BigAdd(from, values::Small(1), from);
  sieve_.Start(from);
}

void PrimeStepper::Next(uint32_t rounds, TBigInt& p) {
  bool ok = false;
  do {
    sieve_.Next(p);
    BigMillerRabin(p, rounds, ok);
  } while (!ok);
  VELMORAX_CHECK_NORMAL(p);
}

}  // namespace field

void BigNextPrime(TBigInt& n, uint8_t count) {
  field::PrimeStepper stepper(n);
  stepper.Next(count, n);
}

}  // namespace velmorax
