// The small-prime table, trial division, the strong probable-prime test and the upward
// prime search.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "GmpOracle.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

using testing::FromDecimal;
using testing::FromMpz;
using testing::ToMpz;

// Enough random bases that a composite passing all of them would be a 4^-40 event.
constexpr uint32_t kManyRounds = 40;

bool IsProbablePrime(const mpz_class& n, uint32_t count) {
  bool ok = false;
  BigIsProbablePrime(FromMpz(n), count, ok);
  return ok;
}

bool PassesMillerRabin(const TBigInt& n, uint32_t count) {
  bool ok = false;
  BigMillerRabin(n, count, ok);
  return ok;
}

TEST(SmallPrimesTest, HoldsTheOddPrimesBelowTenThousand) {
  std::vector<bool> composite(10000, false);
  std::vector<uint32_t> expected;
  for (uint32_t i = 2; i < 10000; ++i) {
    if (composite[i]) continue;
    if (i != 2) expected.push_back(i);
    for (uint32_t k = i * i; k < 10000; k += i) composite[k] = true;
  }
  ASSERT_EQ(expected.size(), SmallPrimes.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(SmallPrimes[i], expected[i]) << i;
}

TEST(TrialDivisionTest, Cases) {
  const struct {
    const char* n;
    bool ok;
  } cases[] = {
      {"2", false},
      {"3", false},
      {"9", false},
      {"9973", false},
      {"1", true},
      {"10007", true},
      {"100160063", true},  // 10007 * 10009
      {"0", false},
      {"4294967296", false},
      {"-10007", true},
      {"-9", false},
      {"99460729", false},                                                     // 9973^2
      {"2305843009213693951", true},                                           // 2^61 - 1
      {"99999999999999999999999999999999999999999999999999999999999", false},  // 3 divides
  };
  for (const auto& c : cases) {
    bool ok = !c.ok;
    BigTrialDivision(FromDecimal(c.n), ok);
    EXPECT_EQ(ok, c.ok) << c.n;
  }
}

// Every table prime must be able to end trial division, including those that share a run
// of the grouped remainder with others: p * q for two primes above the table.
TEST(TrialDivisionTest, EveryTablePrimeDividesOutOfALargeNumber) {
  mpz_class cofactor = mpz_class("1000000000000000000000");
  mpz_nextprime(cofactor.get_mpz_t(), cofactor.get_mpz_t());
  cofactor *= 10007;
  for (const uint32_t p : SmallPrimes) {
    bool ok = true;
    BigTrialDivision(FromMpz(cofactor * p), ok);
    ASSERT_FALSE(ok) << p;
  }
}

TEST(IsProbablePrimeTest, ProductOfTheTwoPrimesAboveTheTableFailsForEveryBase) {
  const TBigInt n = FromDecimal("100160063");  // 10007 * 10009
  for (int i = 0; i < 200; ++i) {
    bool ok = true;
    BigIsProbablePrime(n, 1, ok);
    ASSERT_FALSE(ok);
  }
}

TEST(IsProbablePrimeTest, MersennePrime61PassesForEveryCount) {
  const mpz_class n = (mpz_class(1) << 61) - 1;
  for (const uint32_t count : {0u, 1u, 2u, 4u, 19u, 37u, 100u})
    EXPECT_TRUE(IsProbablePrime(n, count));
}

TEST(IsProbablePrimeTest, EveryTablePrimeFails) {
  for (const uint32_t p : SmallPrimes) ASSERT_FALSE(IsProbablePrime(p, 4)) << p;
  EXPECT_FALSE(IsProbablePrime(2, 4));
}

TEST(MillerRabinTest, CountZeroPassesWithoutTesting) {
  EXPECT_TRUE(PassesMillerRabin(FromDecimal("100160063"), 0));
  EXPECT_TRUE(IsProbablePrime(mpz_class("100160063"), 0));
}

TEST(MillerRabinTest, NumbersOutsideItsDomainAreNotPrime) {
  for (const char* n : {"1", "0", "2", "4", "-7", "-1", "10008", "4611686018427387904"}) {
    for (const uint32_t count : {0u, 1u, 5u})
      EXPECT_FALSE(PassesMillerRabin(FromDecimal(n), count)) << n;
  }
  EXPECT_FALSE(PassesMillerRabin(FromMpz(0, true), 3));
  // 1 passes trial division, so this reaches the test itself.
  EXPECT_FALSE(IsProbablePrime(1, 10));
}

// Small primes pass unless a drawn base is a multiple of them, which only 3 can meet
// (bases 3 .. 9967): 5 and 7 always pass.
TEST(MillerRabinTest, SmallOddPrimesAboveThreePass) {
  for (const char* n : {"5", "7", "10007", "2147483647", "2147483659"}) {
    EXPECT_TRUE(PassesMillerRabin(FromDecimal(n), kManyRounds)) << n;
  }
}

// Composites whose factors all exceed the table, so only the strong test can reject them:
// strong pseudoprimes to every prime base up to 19 .. 41. At most 27 % of the table's bases
// are strong liars for any of them, so forty rounds cannot all miss.
TEST(MillerRabinTest, StrongPseudoprimesAndCarmichaelNumbersAboveTheTableFail) {
  const char* composites[] = {
      "341550071728321",            // 10670053 * 32010157, strong pseudoprime to 2 .. 19
      "3825123056546413051",        // 149491 * 747451 * 34233211, strong pseudoprime to 2 .. 31
      "318665857834031151167461",   // strong pseudoprime to 2 .. 37
      "3317044064679887385961981",  // strong pseudoprime to 2 .. 41
  };
  for (const char* n : composites) {
    EXPECT_FALSE(IsProbablePrime(mpz_class(n), kManyRounds)) << n;
  }
}

// Chernick's (6k+1)(12k+1)(18k+1) is a Carmichael number whenever the three factors are
// prime; with 6k + 1 above 10000 trial division cannot see it.
TEST(MillerRabinTest, ChernickCarmichaelNumbersFail) {
  int found = 0;
  for (unsigned long k = 1700; found < 6; ++k) {
    const mpz_class a = 6 * k + 1;
    const mpz_class b = 12 * k + 1;
    const mpz_class c = 18 * k + 1;
    if (mpz_probab_prime_p(a.get_mpz_t(), 30) == 0 || mpz_probab_prime_p(b.get_mpz_t(), 30) == 0 ||
        mpz_probab_prime_p(c.get_mpz_t(), 30) == 0)
      continue;
    ++found;
    const mpz_class n = a * b * c;
    bool trial = false;
    BigTrialDivision(FromMpz(n), trial);
    ASSERT_TRUE(trial) << n.get_str();
    EXPECT_FALSE(IsProbablePrime(n, kManyRounds)) << n.get_str();
  }
}

TEST(MillerRabinTest, SmallCarmichaelNumbersAndPseudoprimesFail) {
  for (const char* n :
       {"561", "1105", "1729", "2465", "2821", "6601", "8911", "41041", "825265", "321197185",
        "2047", "1373653", "25326001", "3215031751", "2152302898747", "3474749660383"}) {
    EXPECT_FALSE(IsProbablePrime(mpz_class(n), kManyRounds)) << n;
    EXPECT_FALSE(PassesMillerRabin(FromDecimal(n), kManyRounds)) << n;
  }
}

// Numbers with a long run of twos in n - 1 exercise the squaring chain of each base.
TEST(MillerRabinTest, LongTwoPowerChainsInNMinusOne) {
  std::mt19937 engine(7);
  std::uniform_int_distribution<unsigned long> kDist(1, 1u << 20);
  int primes = 0;
  int composites = 0;
  while (primes < 8 || composites < 8) {
    const unsigned s = 20 + engine() % 120;
    const mpz_class n = (mpz_class(kDist(engine)) << s) + 1;
    const bool expected = mpz_probab_prime_p(n.get_mpz_t(), 30) != 0;
    bool trial = false;
    BigTrialDivision(FromMpz(n), trial);
    if (!trial) continue;
    (expected ? primes : composites)++;
    EXPECT_EQ(IsProbablePrime(n, kManyRounds), expected) << n.get_str();
  }
  // A product of two such primes has n - 1 divisible by a large power of two as well.
  const mpz_class p = (mpz_class(15) << 60) + 1;
  const mpz_class q = (mpz_class(1) << 64) * 3 * 5 * 5 + 1;
  EXPECT_FALSE(IsProbablePrime(p * q, kManyRounds));
}

TEST(IsProbablePrimeTest, AgreesWithGmpOnRandomOddNumbers) {
  testing::OperandSource source(20261215);
  for (int i = 0; i < 3000; ++i) {
    TBigInt a = source.Next(i % 3 == 0 ? 12 : 3);
    mpz_class n = abs(ToMpz(a)) | 1;
    // Every fourth case is a prime or a product of two primes above the table.
    if (i % 8 == 1) mpz_nextprime(n.get_mpz_t(), n.get_mpz_t());
    if (i % 8 == 5) {
      mpz_class p = n / 3 + 10007;
      mpz_class q = n % 100000 + 10007;
      mpz_nextprime(p.get_mpz_t(), p.get_mpz_t());
      mpz_nextprime(q.get_mpz_t(), q.get_mpz_t());
      n = p * q;
    }
    const bool expected = mpz_probab_prime_p(n.get_mpz_t(), 30) != 0 && n > 9973;
    ASSERT_EQ(IsProbablePrime(n, 20), expected) << n.get_str();
  }
}

TEST(NextPrimeTest, Cases) {
  const struct {
    const char* start;
    const char* next;
  } cases[] = {
      {"10007", "10009"},
      {"10006", "10009"},
      {"10000", "10007"},
      {"53", "10007"},
      {"0", "10007"},
      {"1", "10007"},
      {"10005", "10007"},
      {"10004", "10007"},
      {"-53", "10007"},
      {"-100000", "10007"},
      {"2305843009213693949", "2305843009213693951"},  // reaches 2^61 - 1
      {"2147483646", "2147483659"},                    // crosses a digit boundary
  };
  for (const auto& c : cases) {
    TBigInt n = FromDecimal(c.start);
    BigNextPrime(n, 20);
    EXPECT_TRUE(BigIsNormalForm(n));
    EXPECT_EQ(ToMpz(n), mpz_class(c.next)) << c.start;
  }
  TBigInt negativeZero = FromMpz(0, true);
  BigNextPrime(negativeZero, 20);
  EXPECT_EQ(ToMpz(negativeZero), 10007);
  EXPECT_EQ(negativeZero.Sign, 1);
}

// With no Miller-Rabin bases, the first number past trial division is taken: here the
// composite 10007 * 10009.
TEST(NextPrimeTest, CountZeroStopsAtTheFirstNumberPastTrialDivision) {
  TBigInt n = FromDecimal("100160061");
  BigNextPrime(n, 0);
  EXPECT_EQ(ToMpz(n), 100160063);
}

// An even start skips start + 1, so it matches GMP's next prime after start + 1.
TEST(NextPrimeTest, AgreesWithGmpOnRandomStarts) {
  std::mt19937 engine(42);
  for (int i = 0; i < 150; ++i) {
    const unsigned bits = 14 + engine() % 200;
    const mpz_class start = (mpz_class(1) << bits) + (mpz_class(engine()) << 5) + engine() % 64;
    mpz_class expected = (start % 2 == 0) ? start + 1 : start;
    mpz_nextprime(expected.get_mpz_t(), expected.get_mpz_t());
    TBigInt n = FromMpz(start);
    BigNextPrime(n, 20);
    ASSERT_EQ(ToMpz(n), expected) << start.get_str();
  }
}

}  // namespace
}  // namespace velmorax
