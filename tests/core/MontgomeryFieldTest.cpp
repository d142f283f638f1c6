// The 64-bit Montgomery engine against GMP at the word boundaries: moduli of 1, 2, 4, 8, 9
// and 17 words (the smallest and largest odd ones of each count and random ones), operands
// 0, 1, m - 1, R mod m and random ones; then BigPowMod beyond the field context (long and
// even moduli), and a count of heap allocations that shows none inside the loops.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "GmpOracle.h"
#include "MontgomeryField.h"
#include "velmorax/BigInt.h"
#include "velmorax/EcCurve.h"

namespace {
std::atomic<uint64_t> gAllocations{0};
}  // namespace

// Counting replacements of the global allocation functions, for the allocation test below.
// GCC cannot see that these replacements pair malloc with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace velmorax {
namespace {

using field::FieldElement;
using field::MontgomeryField;
using testing::FromMpz;
using testing::ToMpz;

mpz_class PowerOfTwo(unsigned exponent) {
  mpz_class r = 1;
  r <<= exponent;
  return r;
}

// Odd moduli of exactly `words` 64-bit words: the smallest, the largest and random ones.
std::vector<mpz_class> ModuliOfWords(unsigned words, gmp_randclass& random) {
  const unsigned bits = 64 * words;
  std::vector<mpz_class> moduli = {words == 1 ? mpz_class(3) : PowerOfTwo(bits - 64) + 1,
                                   PowerOfTwo(bits) - 1};
  for (int i = 0; i < 3; ++i) {
    mpz_class m = random.get_z_bits(bits);
    mpz_setbit(m.get_mpz_t(), bits - 1);
    mpz_setbit(m.get_mpz_t(), 0);
    moduli.push_back(m);
  }
  return moduli;
}

std::vector<mpz_class> Operands(const mpz_class& m, unsigned words, gmp_randclass& random) {
  std::vector<mpz_class> values = {0, 1, m - 1, PowerOfTwo(64 * words) % m, m / 2};
  for (int i = 0; i < 3; ++i) values.push_back(random.get_z_range(m));
  return values;
}

class MontgomeryFieldAtWordBoundaries : public ::testing::TestWithParam<unsigned> {};

TEST_P(MontgomeryFieldAtWordBoundaries, AgreesWithGmp) {
  const unsigned words = GetParam();
  gmp_randclass random(gmp_randinit_mt);
  random.seed(1000 + words);
  for (const mpz_class& m : ModuliOfWords(words, random)) {
    SCOPED_TRACE(m.get_str(16));
    MontgomeryField F;
    ASSERT_TRUE(F.Initialise(FromMpz(m)));
    EXPECT_EQ(F.WordCount(), words);
    const std::vector<mpz_class> values = Operands(m, words, random);
    const mpz_class exponents[] = {0, 1, 2, m - 1, random.get_z_bits(64 * words + 7)};
    for (const mpz_class& x : values) {
      FieldElement xf;
      F.FromInteger(FromMpz(x), xf);
      TBigInt back;
      F.ToInteger(xf, back);
      ASSERT_EQ(ToMpz(back), x);
      ASSERT_TRUE(BigIsNormalForm(back));
      FieldElement r;
      F.Square(xf, r);
      F.ToInteger(r, back);
      ASSERT_EQ(ToMpz(back), x * x % m);
      F.Negate(xf, r);
      F.ToInteger(r, back);
      ASSERT_EQ(ToMpz(back), (m - x) % m);
      for (const mpz_class& y : values) {
        FieldElement yf;
        F.FromInteger(FromMpz(y), yf);
        F.Multiply(xf, yf, r);
        F.ToInteger(r, back);
        ASSERT_EQ(ToMpz(back), x * y % m) << x << " * " << y;
        F.Add(xf, yf, r);
        F.ToInteger(r, back);
        ASSERT_EQ(ToMpz(back), (x + y) % m);
        F.Subtract(xf, yf, r);
        F.ToInteger(r, back);
        ASSERT_EQ(ToMpz(back), ((x - y) % m + m) % m);
      }
      for (const mpz_class& e : exponents) {
        mpz_class expected;
        mpz_powm(expected.get_mpz_t(), x.get_mpz_t(), e.get_mpz_t(), m.get_mpz_t());
        F.Power(xf, FromMpz(e), r);
        F.ToInteger(r, back);
        ASSERT_EQ(ToMpz(back), expected) << x << " ^ " << e;
        TBigInt viaBig;
        BigPowMod(FromMpz(x), FromMpz(e), FromMpz(m), viaBig);
        ASSERT_EQ(ToMpz(viaBig), x == 0 ? mpz_class(0) : expected);
      }
    }
    // Powers of a plain word base (the strong probable-prime test's bases), past m too.
    for (unsigned long base : {0ul, 1ul, 2ul, 3ul, 9973ul, 4294967295ul}) {
      for (const mpz_class& e : exponents) {
        mpz_class expected;
        const mpz_class b = base;
        mpz_powm(expected.get_mpz_t(), b.get_mpz_t(), e.get_mpz_t(), m.get_mpz_t());
        FieldElement r;
        F.PowerOfSmall(static_cast<uint32_t>(base), FromMpz(e), r);
        TBigInt back;
        F.ToInteger(r, back);
        ASSERT_EQ(ToMpz(back), expected) << base << " ^ " << e;
      }
    }
    // Values outside [0, m) are read modulo m, whatever their sign.
    for (const mpz_class& v :
         std::vector<mpz_class>{-1, -m, m, 3 * m + 5, -PowerOfTwo(64 * words + 40)}) {
      FieldElement vf;
      F.FromInteger(FromMpz(v), vf);
      TBigInt back;
      F.ToInteger(vf, back);
      EXPECT_EQ(ToMpz(back), ((v % m) + m) % m);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Words, MontgomeryFieldAtWordBoundaries,
                         ::testing::Values(1u, 2u, 4u, 8u, 9u, 17u));

TEST(MontgomeryField, RefusesEvenTinyAndOverlongModuli) {
  MontgomeryField F;
  for (const mpz_class& m :
       std::vector<mpz_class>{0, 1, 2, -7, PowerOfTwo(100), PowerOfTwo(64 * 17) + 1}) {
    EXPECT_FALSE(F.Initialise(FromMpz(m))) << m;
  }
  EXPECT_TRUE(F.Initialise(FromMpz(PowerOfTwo(64 * 17) - 1)));
}

// Moduli past the field context and even ones take BigPowMod's other routes.
TEST(BigPowMod, LongAndEvenModuliAgreeWithGmp) {
  gmp_randclass random(gmp_randinit_mt);
  random.seed(77);
  for (unsigned bits : {64u * 17 + 1, 64u * 18, 64u * 33 - 5, 64u * 4, 100u}) {
    for (bool odd : {true, false}) {
      mpz_class m = random.get_z_bits(bits);
      mpz_setbit(m.get_mpz_t(), bits - 1);
      if (odd) mpz_setbit(m.get_mpz_t(), 0);
      if (!odd) mpz_clrbit(m.get_mpz_t(), 0);
      for (const mpz_class& x : std::vector<mpz_class>{1, m - 1, random.get_z_range(m), -5}) {
        const mpz_class e = random.get_z_bits(bits);
        mpz_class expected;
        mpz_powm(expected.get_mpz_t(), x.get_mpz_t(), e.get_mpz_t(), m.get_mpz_t());
        TBigInt r;
        BigPowMod(FromMpz(x), FromMpz(e), FromMpz(m), r);
        EXPECT_EQ(ToMpz(r), expected) << bits << (odd ? " odd" : " even");
        EXPECT_TRUE(BigIsNormalForm(r));
      }
    }
  }
}

uint64_t AllocationsOf(const auto& work) {
  const uint64_t before = gAllocations.load();
  work();
  return gAllocations.load() - before;
}

// A loop that allocated would allocate more for a longer exponent or scalar; the counts
// for a short and a long one are the same.
TEST(HeapUse, NoneInsideAPowersOrAScalarMultiplesLoop) {
  const mpz_class m = PowerOfTwo(521) - 1;
  MontgomeryField F;
  ASSERT_TRUE(F.Initialise(FromMpz(m)));
  FieldElement x, r;
  F.FromInteger(FromMpz(12345), x);
  const TBigInt shortExponent = FromMpz(3), longExponent = FromMpz(m - 2);
  EXPECT_EQ(AllocationsOf([&] { F.Power(x, shortExponent, r); }), 0u);
  EXPECT_EQ(AllocationsOf([&] { F.Power(x, longExponent, r); }), 0u);

  // y^2 = x^3 + 7 over GF(2^127 - 1) with the point (2, sqrt(15)).
  const TBigInt p = FromMpz(PowerOfTwo(127) - 1), a = FromMpz(0);
  TECPoint P;
  P.X = FromMpz(2);
  BigSqrtMod(FromMpz(15), p, P.Y);
  const TBigInt shortScalar = FromMpz(PowerOfTwo(40) + 5),
                longScalar = FromMpz(PowerOfTwo(126) + 12345);
  TECPoint R;
  const uint64_t shortCount = AllocationsOf([&] { EcPointMultiply(P, p, a, shortScalar, R); });
  const uint64_t longCount = AllocationsOf([&] { EcPointMultiply(P, p, a, longScalar, R); });
  EXPECT_EQ(shortCount, longCount);
}

}  // namespace
}  // namespace velmorax
