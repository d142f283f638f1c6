// The sieve under the prime search yields exactly the odd numbers above its start that trial
// division passes, in order, across its block boundaries; the stepper built on it gives
// BigNextPrime's primes one after another.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include "GmpOracle.h"
#include "PrimeCandidates.h"
#include "PrimeStepper.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

using testing::FromMpz;
using testing::ToMpz;

TEST(CandidateSieve, YieldsTheTrialDivisionSurvivorsInOrder) {
  mpz_class large = 1;
  large <<= 255;
  large += 12345;
  for (const mpz_class& start : {mpz_class(10005), mpz_class("18446744073709551617"), large}) {
    SCOPED_TRACE(start.get_str());
    sieve::CandidateSieve candidates;
    candidates.Start(FromMpz(start));
    mpz_class expected = start;
    // About 1800 survivors reach past two blocks of 4096 odd numbers.
    for (int i = 0; i < 1800; ++i) {
      bool passes = false;
      do {
        expected += 2;
        BigTrialDivision(FromMpz(expected), passes);
      } while (!passes);
      TBigInt c;
      candidates.Next(c);
      ASSERT_EQ(ToMpz(c), expected) << i;
      ASSERT_TRUE(BigIsNormalForm(c));
    }
  }
}

TEST(PrimeStepper, GivesBigNextPrimesValuesInTurn) {
  for (const char* start : {"-5", "10006", "1000000000000000000000000", "123456789012345678901"}) {
    SCOPED_TRACE(start);
    TBigInt next = testing::FromDecimal(start);
    field::PrimeStepper stepper(next);
    for (int i = 0; i < 20; ++i) {
      BigNextPrime(next, 20);
      TBigInt stepped;
      stepper.Next(20, stepped);
      ASSERT_EQ(ToMpz(stepped), ToMpz(next));
    }
  }
}

}  // namespace
}  // namespace velmorax
