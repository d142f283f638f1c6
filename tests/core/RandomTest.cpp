// The program-wide generator, its clock re-seeds, the window's random texts and the
// cryptographic scalars.
#include <gmpxx.h>
#include <gtest/gtest.h>
#include <time.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "GmpOracle.h"
#include "velmorax/Random.h"

namespace velmorax {
namespace {

using testing::FromDecimal;
using testing::FromMpz;
using testing::ToMpz;

uint32_t frozenTick = 0;
uint32_t FrozenTickCount() {
  return frozenTick;
}

// Freezes the tick count for one test and restores the machine's clock afterwards.
class FrozenClockTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTickCountSource(&FrozenTickCount); }
  void TearDown() override { SetTickCountSource(nullptr); }
};

// The draw RandomDecimalText makes for a given tick count.
int32_t FirstDrawAtTick(uint32_t tick) {
  // Reproduces the reseed that TickReseedMixesTheTickCount pins down (state = tick ^
  // SeedMixConstant) followed by one full-range draw, so tests can predict RandomDecimalText's
  // text without calling it; it overwrites the program-wide GeneratorState.
  GeneratorState = tick ^ SeedMixConstant;
  return RandomBelow(-1);
}

TEST(RandomBelowTest, StaysBelowEveryBound) {
  GeneratorState = 12345;
  // Bound 1 leaves only 0 as a legal draw, and 0x7FFFFFFF is the largest positive int32, so both
  // ends of the range are exercised.
  for (const int32_t bound : {1, 2, 3, 7, 1227, 1048575, 0x7FFFFFFF}) {
    for (int i = 0; i < 20000; ++i) {
      const int32_t v = RandomBelow(bound);
      ASSERT_GE(v, 0) << "bound " << bound;
      ASSERT_LT(v, bound) << "bound " << bound;
    }
  }
}

// A zero bound still advances the generator, so a following draw differs from one made before this
// call.
TEST(RandomBelowTest, ZeroBoundGivesZeroAndStillSteps) {
  GeneratorState = 99;
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_NE(GeneratorState, 99u);
}

TEST(RandomBelowTest, SameStateGivesSameSequence) {
  std::array<int32_t, 50> first{};
  GeneratorState = 0xDEADBEEF;
  for (int32_t& v : first) v = RandomBelow(1000);
  GeneratorState = 0xDEADBEEF;
  for (const int32_t v : first) EXPECT_EQ(RandomBelow(1000), v);
}

// Buckets of a small bound and the low bits of full-range draws must both come out even; a
// bare congruential step would alternate its lowest bit.
TEST(RandomBelowTest, DrawsSpreadEvenlyIncludingLowBits) {
  GeneratorState = 1;
  constexpr int kDraws = 160000;
  std::array<int, 16> buckets{};
  for (int i = 0; i < kDraws; ++i) ++buckets[static_cast<std::size_t>(RandomBelow(16))];
  // With 160000 draws into 16 buckets each expects 10000, and the tolerance is 5%, here ±500.
  for (const int count : buckets) EXPECT_NEAR(count, kDraws / 16, kDraws / 16 / 20);

  std::array<int, 4> lowTwoBits{};
  int lowBitRepeats = 0;
  uint32_t previous = 0;
  int negatives = 0;
  for (int i = 0; i < kDraws; ++i) {
    const int32_t v = RandomBelow(-1);
    const uint32_t bits = static_cast<uint32_t>(v);
    ++lowTwoBits[bits & 3u];
    // This counts consecutive draws whose lowest bits match: an alternating bit would give zero
    // repeats, while an even spread gives about 80000 ± 4000.
    if (i > 0 && (bits & 1u) == (previous & 1u)) ++lowBitRepeats;
    previous = bits;
    if (v < 0) ++negatives;
  }
  for (const int count : lowTwoBits) EXPECT_NEAR(count, kDraws / 4, kDraws / 4 / 20);
  EXPECT_NEAR(lowBitRepeats, kDraws / 2, kDraws / 40);
  // A bound of -1 yields the whole signed range, so about half the draws are negative.
  EXPECT_NEAR(negatives, kDraws / 2, kDraws / 40);
}

TEST_F(FrozenClockTest, TickReseedMixesTheTickCount) {
  frozenTick = 424242;
  EXPECT_EQ(GetTickCount(), 424242u);
  ReseedFromTickCount();
  EXPECT_EQ(GeneratorState, 424242u ^ SeedMixConstant);
}

TEST(TickCountTest, MachineClockIsMillisecondsSinceBoot) {
  // Without the frozen fixture, the test clears the source itself so the machine clock is read.
  SetTickCountSource(nullptr);
  timespec before{};
  timespec after{};
  ASSERT_EQ(clock_gettime(CLOCK_BOOTTIME, &before), 0);
  const uint32_t tick = GetTickCount();
  ASSERT_EQ(clock_gettime(CLOCK_BOOTTIME, &after), 0);
  const auto ms = [](const timespec& t) {
    return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000u +
                                 static_cast<uint64_t>(t.tv_nsec) / 1000000u);
  };
  // The subtraction is unsigned. A tick read before `before` would wrap to a huge value and fail,
  // and truncating to 32 bits makes the clock's own wrap cancel out.
  EXPECT_LE(tick - ms(before), ms(after) - ms(before));  // wraps like the tick count
}

// Each text reseeds from the frozen tick, so two texts within the same tick start from the same
// state and come out equal.
TEST_F(FrozenClockTest, DecimalTextsWithinOneTickAreEqual) {
  frozenTick = 777;
  std::string first;
  std::string second;
  RandomDecimalText(first);
  RandomDecimalText(second);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, std::to_string(FirstDrawAtTick(777)));
}

TEST_F(FrozenClockTest, DecimalTextIsTheSignedDrawInOneToElevenCharacters) {
  bool sawNegative = false;
  // Multiplying by 7919 spreads 3000 reseeds across the tick range, and the loop expects at least
  // one of them to give a negative draw.
  for (uint32_t tick = 0; tick < 3000; ++tick) {
    frozenTick = tick * 7919u;
    std::string t;
    RandomDecimalText(t);
    ASSERT_GE(t.size(), 1u);
    ASSERT_LE(t.size(), 11u);
    const int64_t value = std::stoll(t);
    // Round-tripping through stoll and to_string rejects leading zeros and plus signs. Eleven
    // characters fits the longest value, "-2147483648".
    ASSERT_EQ(t, std::to_string(value));  // no leading zeros, no grouping
    ASSERT_GE(value, INT32_MIN);
    ASSERT_LE(value, INT32_MAX);
    if (value < 0) {
      sawNegative = true;
      ASSERT_EQ(t[0], '-');
    }
  }
  EXPECT_TRUE(sawNegative);
}

// A one-character text is a digit whose code, 48 .. 57, has its top bit at bit 5.
TEST(RandomTextReadingTest, OneCharacterTextsReadAsSixBitValues) {
  // Each digit reads as its character code. Codes 48 to 57 all lie in 32..63, so each value is
  // exactly 6 bits long.
  for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
    TBigInt v;
    TextToBig(std::u16string(1, digit), v);
    EXPECT_EQ(ToMpz(v), static_cast<int>(digit));
    EXPECT_EQ(mpz_sizeinbase(ToMpz(v).get_mpz_t(), 2), 6u);
  }
}

TEST_F(FrozenClockTest, StartTextRedrawsAShortFirstDrawWithoutReseeding) {
  uint32_t shortTick = 0;
  while (std::to_string(FirstDrawAtTick(shortTick)).size() > 7) ++shortTick;
  frozenTick = shortTick;
  std::string first;
  RandomDecimalText(first);
  ASSERT_LE(first.size(), 7u);

  std::string start;
  RandomStartText(start);
  EXPECT_GE(start.size(), 8u);
  EXPECT_LE(start.size(), 11u);
  EXPECT_EQ(start, std::to_string(std::stoll(start)));
}

TEST_F(FrozenClockTest, StartTextKeepsALongFirstDraw) {
  frozenTick = 0;
  while (std::to_string(FirstDrawAtTick(frozenTick)).size() < 8) ++frozenTick;
  std::string first;
  std::string start;
  RandomDecimalText(first);
  RandomStartText(start);
  EXPECT_EQ(start, first);
}

TEST(RandomScalarTest, BoundsBelowTwoGiveZero) {
  for (const char* n : {"1", "0", "-5", "-1"}) {
    // k starts at 99 so the test shows that the output is overwritten with a positive zero, not
    // left as it was.
    TBigInt k = FromDecimal("99");
    RandomScalar(FromDecimal(n), k);
    EXPECT_TRUE(BigIsNormalForm(k));
    EXPECT_EQ(ToMpz(k), 0) << n;
    EXPECT_EQ(k.Sign, 1);
  }
  TBigInt k;
  RandomScalar(FromMpz(0, true), k);
  EXPECT_EQ(ToMpz(k), 0);
}

TEST(RandomScalarTest, SmallBoundsCoverEveryValueEvenly) {
  // For a bound of 2, the range 1..n-1 holds only the value 1.
  const TBigInt two = FromDecimal("2");
  for (int i = 0; i < 50; ++i) {
    TBigInt k;
    RandomScalar(two, k);
    ASSERT_EQ(ToMpz(k), 1);
  }
  const TBigInt five = FromDecimal("5");
  std::array<int, 5> counts{};
  // 4000 draws over the values 1 to 4 expect 1000 each, and the tolerance is ±200.
  for (int i = 0; i < 4000; ++i) {
    TBigInt k;
    RandomScalar(five, k);
    ASSERT_TRUE(BigIsNormalForm(k));
    const long v = ToMpz(k).get_si();
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 4);
    ++counts[static_cast<std::size_t>(v)];
  }
  for (int v = 1; v <= 4; ++v) EXPECT_NEAR(counts[static_cast<std::size_t>(v)], 1000, 200);
}

TEST(RandomScalarTest, LargeBoundsStayInRangeAndReachTheTopBits) {
  // These bounds straddle the 64-bit, 62-bit and 31-bit edges, and each draw must fall in 1..n-1.
  const mpz_class bounds[] = {
      mpz_class("18446744073709551557"),     // 64-bit prime
      (mpz_class(1) << 62),                  // power of two
      (mpz_class(1) << 255) - 19,            // 255 bits
      mpz_class("2305843009213693952") + 1,  // 2^61 + 1
      (mpz_class(1) << 31),                  // exactly one digit more
  };
  for (const mpz_class& n : bounds) {
    bool sawTopHalf = false;
    for (int i = 0; i < 200; ++i) {
      TBigInt k;
      RandomScalar(FromMpz(n), k);
      ASSERT_TRUE(BigIsNormalForm(k));
      const mpz_class v = ToMpz(k);
      ASSERT_GE(v, 1);
      ASSERT_LT(v, n);
      // A draw in the top half shows the result is not confined to low bits. With 200 uniform
      // draws, missing the top half every time has a chance of about 2^-200.
      if (v >= n / 2) sawTopHalf = true;
    }
    EXPECT_TRUE(sawTopHalf) << n.get_str();
  }
}

TEST(RandomScalarTest, OutputMayBeTheBound) {
  TBigInt n = FromDecimal("1000000007");
  // The bound also serves as the output, so the bound must be read before the result is written.
  RandomScalar(n, n);
  EXPECT_GE(ToMpz(n), 1);
  EXPECT_LT(ToMpz(n), 1000000007);
}

TEST(RandomBitsExactTest, HasExactlyTheRequestedBitLength) {
  // These bit counts straddle the 31/32 and 63/64 edges as well as multiword lengths.
  for (const uint32_t bits : {1u, 2u, 30u, 31u, 32u, 62u, 63u, 160u, 256u, 521u}) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
      TBigInt a;
      RandomBitsExact(bits, a);
      ASSERT_TRUE(BigIsNormalForm(a));
      ASSERT_EQ(a.Sign, 1);
      ASSERT_EQ(mpz_sizeinbase(ToMpz(a).get_mpz_t(), 2), bits);
      seen.insert(ToMpz(a).get_str());
    }
    // Short lengths have few values, and a 1-bit length has only the value 1, so repeats there are
    // expected.
    if (bits >= 8) {
      EXPECT_GT(seen.size(), 1u);
    }
  }
  TBigInt zero;
  // Zero bits gives the normal-form zero.
  RandomBitsExact(0, zero);
  EXPECT_TRUE(BigIsNormalForm(zero));
  EXPECT_EQ(ToMpz(zero), 0);
}

}  // namespace
}  // namespace velmorax
