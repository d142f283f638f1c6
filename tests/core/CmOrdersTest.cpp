// Discriminant choice, the norm equation and the candidate orders, checked against the
// worked primes and against point counts of every twist made independently of the library.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "CurveOracle.h"
#include "GmpOracle.h"
#include "velmorax/BigInt.h"
#include "velmorax/EcCurve.h"

namespace velmorax {
namespace {

using testing::FromMpz;
using testing::ToMpz;

std::vector<mpz_class> WrittenOrders(const TOrderList& list) {
  std::vector<mpz_class> orders;
  for (const TBigInt* entry :
       {&list.Order1, &list.Order2, &list.Order3, &list.Order4, &list.Order5, &list.Order6}) {
    if (entry->Limbs.empty()) break;
    EXPECT_TRUE(BigIsNormalForm(*entry));
    orders.push_back(ToMpz(*entry));
  }
  return orders;
}

struct WorkedPrime {
  long p;
  uint8_t D;
  long u;                    // |u|
  long v;                    // |v|, D = 1 and 3 only
  std::vector<long> traces;  // order - (p + 1), in entry order
};

const WorkedPrime kWorkedPrimes[] = {
    {10009, 1, 200, 6, {200, -200, 6, -6}}, {10067, 2, 66, 0, {66, -66}},
    {10007, 7, 200, 0, {200, -200}},        {10039, 3, 148, 78, {148, -148, 191, -191, -43, 43}},
    {10079, 11, 45, 0, {45, -45}},  // ends at (3, +-2, 4) and swaps to (4, -+2, 3)
    {10247, 19, 28, 0, {28, -28}},  // ends at A = 1
    {10463, 43, 23, 0, {23, -23}},  // ends at A = 4
};

TEST(FindCmOrders, WorkedPrimesGiveTheirDiscriminantAndOrdersInEntryOrder) {
  for (const WorkedPrime& w : kWorkedPrimes) {
    SCOPED_TRACE(w.p);
    uint8_t D = 99;
    TOrderList list;
    bool ok = false;
    FindCmOrders(FromMpz(w.p), D, list, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(D, w.D);
    std::vector<mpz_class> expected;
    for (long t : w.traces) expected.push_back(mpz_class(w.p + 1 + t));
    EXPECT_EQ(WrittenOrders(list), expected);

    TBigInt u, v;
    SolveNormEquation(w.D, FromMpz(w.p), u, v, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(abs(ToMpz(u)), w.u);
    if (w.D == 1 || w.D == 3) {
      EXPECT_EQ(abs(ToMpz(v)), w.v);
    } else {
      EXPECT_TRUE(v.Limbs.empty());
    }
  }
}

TEST(NextDiscriminant, WalksTheTableOfPModEight) {
  const struct {
    long p;
    std::vector<int> table;
  } cases[] = {
      {10009, {1, 2, 3, 7, 11, 19, 43, 67, 163}},  // 1 mod 8
      {10067, {2, 3, 7, 11, 19, 43, 67, 163}},     // 3 mod 8
      {10037, {1, 3, 7, 11, 19, 43, 67, 163}},     // 5 mod 8
      {10007, {3, 7, 11, 19, 43, 67, 163}},        // 7 mod 8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p);
    uint8_t D = 0;
    std::vector<int> walked;
    bool found = true;
    for (;;) {
      NextDiscriminant(FromMpz(c.p), D, found);
      if (!found) break;
      walked.push_back(D);
    }
    EXPECT_EQ(walked, c.table);
    EXPECT_EQ(D, 163);  // unchanged once nothing is left
  }
  uint8_t D = 5;
  bool found = true;
  NextDiscriminant(FromMpz(10066), D, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(D, 5);
  D = 4;  // not an entry: the next entry above it
  NextDiscriminant(FromMpz(10067), D, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(D, 7);
}

TEST(FindCmOrders, NoUsableDiscriminantLeavesTheListUnwritten) {
  // 14423 = 7 mod 8 and -D is a non-square for every D of its table.
  TOrderList list;
  list.Order1 = FromMpz(777);
  uint8_t D = 0;
  bool ok = true;
  FindCmOrders(FromMpz(14423), D, list, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(D, 163);
  EXPECT_EQ(ToMpz(list.Order1), 777);
  EXPECT_TRUE(list.Order2.Limbs.empty());
}

TEST(SolveNormEquation, FailureLeavesUAndVUnwritten) {
  const struct {
    uint8_t D;
    long p;
  } cases[] = {
      {3, 10007},  // -3 is not a square modulo 10007
      {7, 7},      // p divides D: no root to start from
      {2, 10},     // even modulus
      {1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p);
    TBigInt u = FromMpz(-5), v = FromMpz(9);
    bool ok = true;
    SolveNormEquation(c.D, FromMpz(c.p), u, v, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ToMpz(u), -5);
    EXPECT_EQ(ToMpz(v), 9);
  }
}

std::vector<mpz_class> TwistOrders(uint64_t p, uint8_t D) {
  std::vector<mpz_class> orders;
  for (uint64_t order : testing::CmTwistOrders(p, D)) {
    orders.push_back(mpz_class(static_cast<unsigned long>(order)));
  }
  return orders;
}

// Over a run of primes: D is the first table entry with -D a square, the candidate orders
// are exactly the orders of the twists, and u, v solve the norm equation.
TEST(FindCmOrders, CandidateOrdersAreTheOrdersOfTheTwists) {
  int usable = 0;
  int unusable = 0;
  int twistFamilies[256] = {};
  // The second run holds 14423, the first prime for which no discriminant is usable.
  std::vector<uint64_t> primes;
  for (uint64_t p = 10007; p < 12600; p += 2) primes.push_back(p);
  for (uint64_t p = 14401; p < 14450; p += 2) primes.push_back(p);
  for (uint64_t p : primes) {
    if (!testing::IsSmallPrime(p)) continue;
    SCOPED_TRACE(p);
    const uint8_t expectedD = testing::FirstUsableDiscriminant(p);
    uint8_t D = 0;
    TOrderList list;
    bool ok = false;
    FindCmOrders(FromMpz(static_cast<long>(p)), D, list, ok);
    ASSERT_EQ(ok, expectedD != 0);
    if (!ok) {
      ++unusable;
      continue;
    }
    ++usable;
    ++twistFamilies[D];
    ASSERT_EQ(D, expectedD);
    std::vector<mpz_class> candidates = WrittenOrders(list);
    std::sort(candidates.begin(), candidates.end());
    EXPECT_EQ(candidates, TwistOrders(p, D));

    TBigInt u, v;
    SolveNormEquation(D, FromMpz(static_cast<long>(p)), u, v, ok);
    ASSERT_TRUE(ok);
    const mpz_class U = ToMpz(u);
    if (D == 1 || D == 3) {
      EXPECT_EQ(U * U + D * ToMpz(v) * ToMpz(v), 4 * p);
    } else {
      const mpz_class rest = 4 * p - U * U;
      ASSERT_EQ(rest % D, 0);
      EXPECT_TRUE(mpz_perfect_square_p(mpz_class(rest / D).get_mpz_t()));
    }
  }
  EXPECT_GT(unusable, 0);
  for (int D : {1, 2, 3, 7, 11, 19, 43}) EXPECT_GT(twistFamilies[D], 0) << D;
  EXPECT_GT(usable, 250);
}

}  // namespace
}  // namespace velmorax
