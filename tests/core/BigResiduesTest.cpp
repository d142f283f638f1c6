// Jacobi symbols and square roots modulo an odd prime, against tables and against GMP.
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
using testing::OperandSource;
using testing::ToMpz;

int32_t Jacobi(const TBigInt& a, const TBigInt& n) {
  int32_t j = 7;
  BigJacobi(a, n, j);
  return j;
}

mpz_class SqrtMod(const mpz_class& a, const mpz_class& p) {
  TBigInt r;
  BigSqrtMod(FromMpz(a), FromMpz(p), r);
  EXPECT_TRUE(BigIsNormalForm(r));
  EXPECT_EQ(r.Sign, 1);
  return ToMpz(r);
}

// The Tonelli steps as the system defines them (smallest non-residue, the squaring ladder),
// computed with GMP: it fixes which of the two roots is the answer.
mpz_class ReferenceTonelli(const mpz_class& aIn, const mpz_class& p) {
  const mpz_class a = ((aIn % p) + p) % p;
  mpz_class z = 2;
  while (mpz_jacobi(z.get_mpz_t(), p.get_mpz_t()) != -1) ++z;
  mpz_class q = p - 1;
  unsigned s = 0;
  while (q % 2 == 0) {
    q /= 2;
    ++s;
  }
  mpz_class c;
  mpz_class x;
  mpz_class aInverse;
  mpz_powm(c.get_mpz_t(), z.get_mpz_t(), q.get_mpz_t(), p.get_mpz_t());
  const mpz_class half = (q + 1) / 2;
  mpz_powm(x.get_mpz_t(), a.get_mpz_t(), half.get_mpz_t(), p.get_mpz_t());
  mpz_invert(aInverse.get_mpz_t(), a.get_mpz_t(), p.get_mpz_t());
  for (unsigned i = 0; i + 2 <= s; ++i) {
    mpz_class b = x * x % p * aInverse % p;
    for (unsigned k = 0; k < s - i - 2; ++k) b = b * b % p;
    if (b != 1) x = x * c % p;
    if (i < s - 2) c = c * c % p;
  }
  return x;
}

TEST(JacobiTest, Cases) {
  const struct {
    const char* a;
    const char* n;
    int32_t j;
  } cases[] = {
      {"2", "7", 1},
      {"3", "7", -1},
      {"12", "7", -1},
      {"14", "7", 0},
      {"5", "21", 1},
      {"-1", "7", -1},
      {"-1", "13", 1},
      {"-2", "3", 1},
      {"-2", "11", 1},
      {"-2", "19", 1},
      {"0", "7", 0},
      {"7", "7", 0},
      {"-14", "7", 0},
      {"1", "3", 1},
      {"2", "3", -1},
      // a sharing a factor with a composite n without n dividing it: the true symbol 0
      {"3", "9", 0},
      {"6", "15", 0},
      {"21", "15", 0},
      {"-10", "25", 0},
      {"10007", "100160063", 0},
      // n = 1, and moduli outside the domain (even, zero, negative)
      {"5", "1", 1},
      {"0", "1", 1},
      {"-3", "1", 1},
      {"3", "8", 0},
      {"3", "0", 0},
      {"3", "-7", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Jacobi(FromDecimal(c.a), FromDecimal(c.n)), c.j) << "(" << c.a << "/" << c.n << ")";
  }
  EXPECT_EQ(Jacobi(FromMpz(0, true), FromDecimal("7")), 0);
  EXPECT_EQ(Jacobi(FromDecimal("3"), FromMpz(0, true)), 0);
}

TEST(JacobiTest, AgreesWithGmpOnRandomOperands) {
  OperandSource source(1615);
  // A pool of odd moduli of every size, every third one a prime (the callers' case).
  std::vector<mpz_class> moduli;
  for (int i = 0; i < 300; ++i) {
    mpz_class n = abs(ToMpz(source.Next(i % 5 == 0 ? 40 : 6))) | 1;
    if (n == 1) n = 3;
    if (i % 3 == 0) {
      if (mpz_sizeinbase(n.get_mpz_t(), 2) > 400) n >>= 600;  // keeps the prime search quick
      n += 3;
      mpz_nextprime(n.get_mpz_t(), n.get_mpz_t());
    }
    moduli.push_back(n);
  }
  for (int i = 0; i < 20000; ++i) {
    const TBigInt a = source.Next(i % 4 == 0 ? 40 : 6);
    const mpz_class& n = moduli[static_cast<std::size_t>(i) % moduli.size()];
    const int expected = mpz_jacobi(ToMpz(a).get_mpz_t(), n.get_mpz_t());
    ASSERT_EQ(Jacobi(a, FromMpz(n)), expected) << ToMpz(a).get_str() << " / " << n.get_str();
  }
}

// Operands near the 32- and 64-bit word edges, where the packing into words and the switches
// to two-word and one-word arithmetic happen, and long ones for the binary steps.
TEST(JacobiTest, AgreesWithGmpAtWordBoundaries) {
  std::mt19937_64 engine(99);
  const unsigned widths[] = {30, 31, 32, 33, 62, 63, 64, 65, 93, 94, 127, 128, 129, 192, 193, 1024};
  for (const unsigned nBits : widths) {
    for (const unsigned aBits : widths) {
      for (int i = 0; i < 40; ++i) {
        mpz_class n =
            (mpz_class(1) << (nBits - 1)) + (mpz_class(engine()) % (mpz_class(1) << (nBits - 1)));
        n |= 1;
        mpz_class a =
            (mpz_class(1) << (aBits - 1)) + (mpz_class(engine()) % (mpz_class(1) << (aBits - 1)));
        if (i % 2 == 1) a = -a;
        ASSERT_EQ(Jacobi(FromMpz(a), FromMpz(n)), mpz_jacobi(a.get_mpz_t(), n.get_mpz_t()))
            << a.get_str() << " / " << n.get_str();
      }
    }
  }
}

TEST(SqrtModTest, Cases) {
  const struct {
    const char* a;
    const char* p;
    const char* r;
  } cases[] = {
      {"2", "7", "4"},   {"10", "13", "7"}, {"2", "17", "6"},  {"13", "17", "8"}, {"3", "73", "21"},
      {"5", "41", "28"}, {"9", "7", "4"},   {"23", "13", "7"}, {"-3", "7", "2"},  {"1", "3", "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SqrtMod(mpz_class(c.a), mpz_class(c.p)), mpz_class(c.r)) << c.a << " mod " << c.p;
  }
}

TEST(SqrtModTest, LargerInputGivesTheSameRootAsItsResidue) {
  const mpz_class p("340282366920938463463374607431768211297");  // 2^128 - 159
  const mpz_class a = mpz_class(5) * 5 * 7 * 7 % p;
  for (const mpz_class& k : {mpz_class(1), mpz_class(12345), mpz_class(mpz_class(1) << 300)}) {
    EXPECT_EQ(SqrtMod(a + k * p, p), SqrtMod(a, p));
  }
  EXPECT_EQ(SqrtMod(a - p * 3, p), SqrtMod(a, p));
}

TEST(SqrtModTest, MultiplesOfThePrimeGiveZero) {
  for (const char* a : {"0", "17", "-34", "170000000000000000000000000000000000000000000000000"}) {
    EXPECT_EQ(SqrtMod(mpz_class(a), 17), 0) << a;
  }
  for (const char* a : {"7", "-7", "700000000000000000000000000000000000000000000000000"}) {
    EXPECT_EQ(SqrtMod(mpz_class(a), 7), 0) << a;
  }
  TBigInt r;
  BigSqrtMod(FromMpz(0, true), FromDecimal("13"), r);
  EXPECT_EQ(ToMpz(r), 0);
}

// A non-residue gives the steps' value: in range, and no root.
TEST(SqrtModTest, NonResidueGivesTheStepsValueWhichIsNoRoot) {
  for (const auto& [a, p] : {std::pair{3, 7}, {5, 13}, {3, 17}, {5, 73}, {3, 41}}) {
    const mpz_class r = SqrtMod(a, p);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, p);
    EXPECT_NE(r * r % p, a) << a << " mod " << p;
    EXPECT_EQ(r, ReferenceTonelli(a, p)) << a << " mod " << p;
  }
}

// Moduli that are not odd primes must not hang or crash the non-residue search; a perfect
// square has no non-residue at all.
TEST(SqrtModTest, ModuliOutsideTheDomainEnd) {
  for (const char* p : {"1", "0", "2", "8", "-7", "9", "25", "100140049", "100160063",
                        "10000000000000000000000000000000000000000000000000000000000002"}) {
    const mpz_class r = SqrtMod(4, mpz_class(p));
    const mpz_class m = abs(mpz_class(p));
    EXPECT_TRUE(r == 0 || r < m) << p;
  }
  EXPECT_EQ(SqrtMod(4, 1), 0);
  EXPECT_EQ(SqrtMod(4, 8), 0);
  EXPECT_EQ(SqrtMod(4, -7), 0);
  // 10007^2: every symbol is 0 or 1, so no non-residue is found.
  EXPECT_EQ(SqrtMod(4, mpz_class(10007) * 10007 * 10007 * 10007), 0);
}

// Primes 3 mod 4 (no ladder) and primes k * 2^s + 1 with long ladders: the result squares
// back to the input and is the root the system's steps choose.
TEST(SqrtModTest, AgreesWithTheTonelliStepsOnRandomPrimes) {
  std::mt19937_64 engine(2026);
  OperandSource source(77);
  for (int i = 0; i < 600; ++i) {
    mpz_class p;
    if (i % 2 == 0) {
      p = abs(ToMpz(source.Next(i % 10 == 0 ? 12 : 3))) + 3;
      mpz_nextprime(p.get_mpz_t(), p.get_mpz_t());
    } else {
      const unsigned s = 2 + static_cast<unsigned>(engine() % (i % 10 == 1 ? 120 : 24));
      mpz_class k = mpz_class(engine() % 100000) * 2 + 1;
      do {
        p = (k << s) + 1;
        k += 2;
      } while (mpz_probab_prime_p(p.get_mpz_t(), 30) == 0);
    }
    const mpz_class root = (ToMpz(source.Next(4)) % p + p) % p;
    if (root == 0) continue;
    mpz_class a = root * root % p;
    if (i % 7 == 3) a += p * mpz_class(engine());  // an input larger than p
    const mpz_class r = SqrtMod(a, p);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, p);
    ASSERT_EQ(r * r % p, a % p) << a.get_str() << " mod " << p.get_str();
    ASSERT_EQ(r, ReferenceTonelli(a, p)) << a.get_str() << " mod " << p.get_str();
  }
}

}  // namespace
}  // namespace velmorax
