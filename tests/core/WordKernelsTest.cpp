// The 64-bit word kernels of the digit layer against GMP: packing to and from 31-bit digits,
// the reciprocals and 2-by-1 / 3-by-2 divisions, products, squares and remainders at word
// counts 1 to 10, 16 and 17, with words drawn from the boundary values, and the quotients and
// remainders whose quotient estimate needs its correction.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "WordDivision.h"
#include "WordPacking.h"
#include "WordProducts.h"

namespace velmorax::words {
namespace {

using Words = std::vector<Word>;

constexpr Word kTop = Word{1} << 63;
constexpr Word kOnes = ~Word{0};
// Every count the kernels fix at compile time, and the runtime loops beside them.
constexpr uint32_t kWordCounts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 17};

mpz_class FromWords(const Word* w, uint32_t n) {
  mpz_class z;
  mpz_import(z.get_mpz_t(), n, -1, sizeof(Word), 0, 0, w);
  return z;
}

mpz_class FromWords(const Words& w) {
  return FromWords(w.data(), static_cast<uint32_t>(w.size()));
}

// Words drawn from 0, 1, 2^63, 2^63 - 1, 2^64 - 1, 2^64 - 2 or at random: the values that
// reach the carries, borrows and quotient corrections.
class WordSource {
 public:
  explicit WordSource(uint32_t seed) : engine_(seed) {}

  Word Next() {
    switch (std::uniform_int_distribution<int>(0, 9)(engine_)) {
      case 0:
        return 0;
      case 1:
        return 1;
      case 2:
        return kTop;
      case 3:
        return kTop - 1;
      case 4:
        return kOnes;
      case 5:
        return kOnes - 1;
      default:
        return std::uniform_int_distribution<Word>()(engine_);
    }
  }

  Words Next(uint32_t n) {
    Words w(n);
    for (Word& word : w) word = Next();
    return w;
  }

  // n words with a nonzero top word, sometimes 1 or 2^64 - 1.
  Words Divisor(uint32_t n) {
    Words w = Next(n);
    const int top = std::uniform_int_distribution<int>(0, 3)(engine_);
    if (top == 0) w[n - 1] = 1;
    if (top == 1) w[n - 1] = kOnes;
    if (w[n - 1] == 0) w[n - 1] = kTop;
    return w;
  }

 private:
  std::mt19937_64 engine_;
};

// x mod m through the kernel, on a copy with the working room it asks for.
Words Reduce(const Words& x, const Words& m) {
  const uint32_t nx = static_cast<uint32_t>(x.size());
  const uint32_t nm = static_cast<uint32_t>(m.size());
  Words work(x);
  work.resize(nx + 1 > nm ? nx + 1 : nm);
  ReduceWordsInPlace(work.data(), nx, m.data(), nm);
  work.resize(nm);
  return work;
}

// The remainder of both division procedures and the quotient of DivideWordsInPlace (which
// fills all nx quotient words) agree with GMP.
::testing::AssertionResult DividesLikeGmp(const Words& x, const Words& m) {
  const uint32_t nx = static_cast<uint32_t>(x.size());
  const uint32_t nm = static_cast<uint32_t>(m.size());
  const mpz_class zx = FromWords(x);
  const mpz_class zm = FromWords(m);
  Words work(x);
  work.resize(nx + 1 > nm ? nx + 1 : nm);
  Words quotient(nx, kTop);  // every word must be written
  DivideWordsInPlace(work.data(), nx, m.data(), nm, quotient.data());
  work.resize(nm);
  if (FromWords(quotient) != zx / zm || FromWords(work) != zx % zm) {
    return ::testing::AssertionFailure() << "quotient " << FromWords(quotient) << ", remainder "
                                         << FromWords(work) << " for " << zx << " by " << zm;
  }
  if (FromWords(Reduce(x, m)) != zx % zm) {
    return ::testing::AssertionFailure() << "remainder alone differs for " << zx << " by " << zm;
  }
  return ::testing::AssertionSuccess();
}

TEST(WordPacking, RoundTripsThroughDigitsAtEveryBitPosition) {
  // One set bit at each position crosses every digit and word boundary; the all-ones values
  // fill whole digit and word counts. Beyond 200 bits a sample, with the ends of the 64-digit
  // (31-word) blocks of the long conversions.
  std::vector<uint32_t> bitCounts;
  for (uint32_t bits = 1; bits <= 4200; bits += bits < 200 ? 1 : 29) bitCounts.push_back(bits);
  for (const uint32_t block : {64u * 31, 128u * 31}) {
    bitCounts.insert(bitCounts.end(), {block - 1, block, block + 1});
  }
  for (const uint32_t bits : bitCounts) {
    for (const bool allOnes : {false, true}) {
      const mpz_class value =
          allOnes ? mpz_class((mpz_class(1) << bits) - 1) : mpz_class(mpz_class(1) << (bits - 1));
      SCOPED_TRACE(::testing::Message() << bits << " bits, all ones " << allOnes);
      const uint32_t nd = DigitsForBits(bits);
      std::vector<uint32_t> digits(nd);
      for (uint32_t i = 0; i < nd; ++i) {
        digits[i] = static_cast<uint32_t>(mpz_class((value >> (31 * i)) & 0x7FFFFFFF).get_ui());
      }
      const uint32_t nw = WordsForDigits(nd);
      Words w(nw + 1, kOnes);
      ASSERT_TRUE(PackDigits(digits.data(), nd, w.data(), nw + 1));
      EXPECT_EQ(w[nw], 0u) << "words above the value are cleared";
      EXPECT_EQ(FromWords(w), value);
      const uint32_t needed = (bits + 63) / 64;
      EXPECT_EQ(PackDigits(digits.data(), nd, w.data(), needed), true);
      if (needed > 1) {
        EXPECT_FALSE(PackDigits(digits.data(), nd, w.data(), needed - 1));
      }
      // Back into exactly nd digits from the words they span, and into two digits more
      // from only the words the value needs (the missing words read as zero).
      std::vector<uint32_t> back(nd, 0xFFFFFFFFu);
      UnpackWords(w.data(), nw, back.data(), nd);
      EXPECT_EQ(back, digits);
      back.assign(nd + 2, 0xFFFFFFFFu);
      UnpackWords(w.data(), needed, back.data(), nd + 2);
      EXPECT_EQ(back[nd], 0u);
      EXPECT_EQ(back[nd + 1], 0u);
      back.resize(nd);
      EXPECT_EQ(back, digits);
    }
  }
}

// The defining inequalities of the reciprocals: (2^64 + v) * d <= 2^(64k) - 1 < (2^64 + v + 1) * d.
TEST(WordDivision, ReciprocalsMeetTheirDefinition) {
  WordSource source(7);
  std::vector<std::pair<Word, Word>> divisors = {{kTop, 0},         {kTop, 1},  {kTop, kOnes},
                                                 {kTop + 1, 0},     {kOnes, 0}, {kOnes, kOnes},
                                                 {kOnes - 1, kOnes}};
  for (int i = 0; i < 2000; ++i) divisors.emplace_back(source.Next() | kTop, source.Next());
  const mpz_class base = mpz_class(1) << 64;
  for (const auto& [d1, d0] : divisors) {
    SCOPED_TRACE(::testing::Message() << std::hex << d1 << " " << d0);
    const mpz_class v2 = base + FromWords(Words{Reciprocal2By1(d1)});
    const mpz_class z1 = FromWords(Words{d1});
    EXPECT_LE(v2 * z1, base * base - 1);
    EXPECT_GT((v2 + 1) * z1, base * base - 1);
    const mpz_class v3 = base + FromWords(Words{Reciprocal3By2(d1, d0)});
    const mpz_class z2 = FromWords(Words{d0, d1});
    EXPECT_LE(v3 * z2, base * base * base - 1);
    EXPECT_GT((v3 + 1) * z2, base * base * base - 1);
  }
}

TEST(WordDivision, TwoAndThreeWordDivisionsMatchGmp) {
  WordSource source(11);
  for (int i = 0; i < 20000; ++i) {
    const Word d1 = source.Next() | kTop;
    const Word d0 = source.Next();
    // Numerators whose top words are just below the divisor's reach the rare corrections.
    Word u2 = i % 2 == 0 ? d1 - (source.Next() & 1) : source.Next();
    const Word u1 = source.Next();
    const Word u0 = source.Next();
    if (u2 > d1 || (u2 == d1 && u1 >= d0)) u2 = d1 - 1;
    const Word below = u2 < d1 ? u2 : d1 - 1;  // the 2-by-1 division needs u2 < d1
    Word rest = 0;
    const Word q2 = Divide2By1(below, u1, d1, Reciprocal2By1(d1), rest);
    const mpz_class n2 = FromWords(Words{u1, below});
    const mpz_class z1 = FromWords(Words{d1});
    EXPECT_EQ(FromWords(Words{q2}), n2 / z1) << std::hex << below << " " << u1 << " / " << d1;
    EXPECT_EQ(FromWords(Words{rest}), n2 % z1);
    Word rest1 = 0;
    Word rest0 = 0;
    const Word q3 = Divide3By2(u2, u1, u0, d1, d0, Reciprocal3By2(d1, d0), rest1, rest0);
    const mpz_class n3 = FromWords(Words{u0, u1, u2});
    const mpz_class z2 = FromWords(Words{d0, d1});
    EXPECT_EQ(FromWords(Words{q3}), n3 / z2) << std::hex << u2 << " " << u1 << " " << u0;
    EXPECT_EQ(FromWords(Words{rest0, rest1}), n3 % z2);
  }
}

TEST(WordDivision, RemaindersNeedingQuotientCorrectionsMatchGmp) {
  const struct {
    const char* what;
    Words x;
    Words m;
  } cases[] = {
      // The 3-by-2 estimate 2 is one too large for the quotient 1: the divisor is added back.
      {"add-back", {0, 0, 0, 1}, {kOnes, 0, kTop}},
      {"add-back, unnormalised", {0, 1, kTop}, {kOnes, 0, Word{1} << 62}},
      // The dividend's top words equal the divisor's: the quotient word is 2^64 - 1.
      {"top words equal", {1, 2, 7, kTop}, {5, 7, kTop}},
      {"top words equal, all ones", {0, 0, kOnes, kOnes}, {kOnes, kOnes, kOnes}},
      {"dividend equals divisor", {3, 4, 5}, {3, 4, 5}},
      {"dividend a multiple", {0, 3, 4, 5}, {3, 4, 5}},
      {"shorter dividend", {9}, {1, 1}},
      {"divisor top word 1", {kOnes, kOnes, kOnes, kOnes}, {kOnes, 1}},
      {"divisor 1", {kOnes, 5}, {1}},
      {"one-word divisor, all ones", {kOnes, kOnes, kOnes}, {kOnes}},
      {"one-word divisor 2^63", {1, kOnes, 12345}, {kTop}},
  };
  for (const auto& c : cases) EXPECT_TRUE(DividesLikeGmp(c.x, c.m)) << c.what;
}

TEST(WordKernels, ProductsSquaresAndRemaindersMatchGmpAtWordBoundaries) {
  WordSource source(20261216);
  for (const uint32_t nm : kWordCounts) {
    for (const uint32_t nx : kWordCounts) {
      for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(::testing::Message() << nx << " by " << nm << " words, round " << round);
        const Words x = source.Next(nx);
        const Words y = source.Next(nm);
        const Words m = source.Divisor(nm);
        Words product(nx + nm);
        MulWords(x.data(), nx, y.data(), nm, product.data());
        EXPECT_EQ(FromWords(product), FromWords(x) * FromWords(y));
        Words square(2 * nx);
        SquareWords(x.data(), nx, square.data());
        EXPECT_EQ(FromWords(square), FromWords(x) * FromWords(x));
        EXPECT_TRUE(DividesLikeGmp(product, m));
        EXPECT_TRUE(DividesLikeGmp(x, m));
      }
    }
  }
}

// Balanced products around and above the Karatsuba threshold (one and two levels, odd
// halves), with operands whose halves are equal, all ones, or zero, so that the middle term
// is zero or negative and its borrows and carries run through whole halves.
TEST(WordKernels, KaratsubaProductsAndSquaresMatchGmp) {
  WordSource source(4096);
  for (const uint32_t n : {31u, 32u, 33u, 47u, 64u, 65u, 129u}) {
    const Words ones(n, kOnes);
    Words halves = source.Next(n);
    for (uint32_t i = n / 2; i < n; ++i) halves[i] = i - n / 2 < n / 2 ? halves[i - n / 2] : 1;
    Words topOnly(n, 0);
    topOnly[n - 1] = 1;
    const Words special[] = {ones, halves, topOnly};
    for (int round = 0; round < 12; ++round) {
      SCOPED_TRACE(::testing::Message() << n << " words, round " << round);
      const Words x = round < 3 ? special[round] : source.Next(n);
      const Words y = round < 9 && round >= 3 ? special[round % 3] : source.Next(n);
      Words product(2 * n);
      MulWords(x.data(), n, y.data(), n, product.data());
      EXPECT_EQ(FromWords(product), FromWords(x) * FromWords(y));
      Words square(2 * n);
      SquareWords(x.data(), n, square.data());
      EXPECT_EQ(FromWords(square), FromWords(x) * FromWords(x));
    }
  }
}

}  // namespace
}  // namespace velmorax::words
