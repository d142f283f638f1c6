// The shaped curve search and Gen Params against independent oracles: point counting by brute
// force over small fields, the CM identity #E = p + 1 - t with 4p = t^2 + D*v^2 and the group
// law on GMP for large ones; and the batch: the same sets for any number of threads.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CurveOracle.h"
#include "GmpCurve.h"
#include "GmpOracle.h"
#include "velmorax/BigInt.h"
#include "velmorax/CurveShape.h"
#include "velmorax/EcCurve.h"
#include "velmorax/GenParams.h"

namespace velmorax {
namespace {

using testing::FromMpz;
using testing::ToMpz;

// Returns 2^exponent by shifting 1 left, so PowerOfTwo(39) + 12345 = 549755826233 is a start with
// exactly 40 bits.
mpz_class PowerOfTwo(unsigned exponent) {
  mpz_class r = 1;
  r <<= exponent;
  return r;
}

// Runs the shaped search without a control and records a non-fatal failure when ok stays false;
// the curve is returned either way, so the caller's later checks still run on whatever it holds.
TShapedCurve Shaped(const mpz_class& start, const TSearchOptions& options) {
  TShapedCurve curve;
  bool ok = false;
  GenerateShapedCurve(FromMpz(start), options, nullptr, curve, ok);
  EXPECT_TRUE(ok);
  return curve;
}

// Joins every field into one string that serves both as a trace and as the key the batch tests
// compare, so two sets match only when p, a, b, h, n and D all agree.
std::string Describe(const TShapedCurve& c) {
  return "p=" + ToMpz(c.P).get_str() + " a=" + ToMpz(c.A).get_str() + " b=" + ToMpz(c.B).get_str() +
         " h=" + ToMpz(c.H).get_str() + " n=" + ToMpz(c.N).get_str() + " D=" + std::to_string(c.D);
}

// Checks a small curve by counting its points: h*n = #E, n prime, G on the curve of order n.
void ExpectCountedShape(const TShapedCurve& c) {
  SCOPED_TRACE(Describe(c));
  const uint64_t p = ToMpz(c.P).get_ui(), a = ToMpz(c.A).get_ui(), b = ToMpz(c.B).get_ui();
  const uint64_t h = ToMpz(c.H).get_ui(), n = ToMpz(c.N).get_ui();
  // The bound keeps the brute-force residue table and point count small; ASSERT returns from this
  // function, so no count runs on a larger field.
  ASSERT_LT(p, uint64_t{1} << 20);
  const testing::ResidueTable residues(p);
  // The brute-force count must equal the order h*n that the search reports.
  EXPECT_EQ(testing::CountPoints(residues, a, b), h * n);
  EXPECT_TRUE(testing::IsSmallPrime(n));
  // G is built as a finite point from its coordinates; the third field is the infinity flag.
  const testing::SmallPoint G{ToMpz(c.G.X).get_ui(), ToMpz(c.G.Y).get_ui(), false};
  EXPECT_TRUE(testing::SmallOnCurve(G, p, a, b));
  // G is finite and n is prime, so n*G = O means G's order divides n and is not 1, which makes it
  // exactly n.
  EXPECT_TRUE(testing::SmallMultiply(G, n, p, a).infinity);
}

// Checks a large curve: t = p + 1 - h*n is a CM trace for D (4p - t^2 = D*v^2; 0 for a
// supersingular curve), n prime,
// G on the curve with n*G = O, and a second point sent to O by h*n.
void ExpectCmShape(const TShapedCurve& c) {
  SCOPED_TRACE(Describe(c));
  const mpz_class p = ToMpz(c.P), a = ToMpz(c.A), b = ToMpz(c.B), h = ToMpz(c.H), n = ToMpz(c.N);
  const mpz_class order = h * n;
  // Example: p = 23 with h*n = 24 gives t = 0.
  const mpz_class t = p + 1 - order;
  if (c.Weak == wkSupersingular) {
    // p is inert in the CM field: no norm equation, trace 0.
    EXPECT_EQ(t, 0);
  }
  // For a supersingular curve rest is D itself, so the checks below pass with square 1. Otherwise
  // it is 4p - t^2; for p = 7, t = 1 that is 27 = 3 * 9, a D = 3 trace with v = 3.
  const mpz_class rest = c.Weak == wkSupersingular ? mpz_class(c.D) : 4 * p - t * t;
  // ASSERT ends the function when D does not divide rest, so the division on the next line is
  // exact.
  ASSERT_TRUE(mpz_divisible_ui_p(rest.get_mpz_t(), c.D)) << "t=" << t.get_str();
  const mpz_class square = rest / c.D;
  EXPECT_TRUE(mpz_perfect_square_p(square.get_mpz_t())) << "t=" << t.get_str();
  // 30 rounds of the GMP primality test; a nonzero result means probably or surely prime.
  EXPECT_NE(mpz_probab_prime_p(p.get_mpz_t(), 30), 0);
  EXPECT_NE(mpz_probab_prime_p(n.get_mpz_t(), 30), 0);
  const testing::GmpPoint G = testing::ToGmpPoint(c.G);
  EXPECT_TRUE(testing::GmpOnCurve(G, p, a, b));
  EXPECT_TRUE(testing::GmpMultiply(G, n, p, a).infinity);
  // A point other than G: x = Gx + 1, 2, ... until the right side is a square.
  for (mpz_class x = ToMpz(c.G.X) + 1;; ++x) {
    // f is the right side x^3 + a*x + b reduced into [0, p).
    const mpz_class f = testing::GmpMod(x * x * x + a * x + b, p);
    // Only a Legendre symbol of 1, a nonzero square, gives a point with y != 0; f = 0 is skipped
    // with the non-squares.
    if (mpz_legendre(f.get_mpz_t(), p.get_mpz_t()) != 1) continue;
    // The root by one power needs p = 3 (mod 4); other fields keep the checks above.
    mpz_class y;
    if (mpz_fdiv_ui(p.get_mpz_t(), 4) == 3) {
      // When p = 3 (mod 4) and f is a square, f^((p+1)/4) is a root. Multiplying by the full order
      // h*n must then reach O even if the point is not in G's subgroup.
      mpz_powm(y.get_mpz_t(), f.get_mpz_t(), mpz_class((p + 1) / 4).get_mpz_t(), p.get_mpz_t());
      EXPECT_TRUE(testing::GmpMultiply(testing::GmpFinitePoint(x, y), order, p, a).infinity);
    }
    // The loop ends at the first square f whether or not the check ran, so at most one extra point
    // is tested.
    break;
  }
}

TEST(ShapedSearch, DefaultOptionsGiveTheCurvesOfTheNonSingularSearch) {
  const struct {
    unsigned bits;
    long offset;
    int32_t minOrderBits;
  } cases[] = {{40, 12345, 24}, {64, 987, 48}, {86, 31415926, 60}, {128, 27182818, 112},
               {160, 1, 144},   {62, 0, 60},   {33, 5, 17}};
  for (const auto& c : cases) {
    // Example: bits 40 with offset 12345 gives 2^39 + 12345 = 549755826233.
    const mpz_class start = PowerOfTwo(c.bits - 1) + c.offset;
    SCOPED_TRACE(start.get_str());
    TBigInt p = FromMpz(start), a, b, h, n;
    TECPoint G;
    // The shaped search with only MinOrderBits set must return exactly the p, a, b, h, n and G of
    // this search from the same start.
    GenerateNonSingularCurve(p, a, b, h, n, c.minOrderBits, G);
    TSearchOptions options;
    options.MinOrderBits = c.minOrderBits;
    const TShapedCurve shaped = Shaped(start, options);
    EXPECT_EQ(ToMpz(shaped.P), ToMpz(p));
    EXPECT_EQ(ToMpz(shaped.A), ToMpz(a));
    EXPECT_EQ(ToMpz(shaped.B), ToMpz(b));
    EXPECT_EQ(ToMpz(shaped.H), ToMpz(h));
    EXPECT_EQ(ToMpz(shaped.N), ToMpz(n));
    EXPECT_EQ(ToMpz(shaped.G.X), ToMpz(G.X));
    EXPECT_EQ(ToMpz(shaped.G.Y), ToMpz(G.Y));
    uint8_t D = 0;
    TOrderList list;
    bool found = false;
    // The discriminant FindCmOrders picks for the found p is the D the shaped curve must report;
    // list and found are not checked.
    FindCmOrders(p, D, list, found);
    EXPECT_EQ(shaped.D, D);
  }
}

TEST(ShapedSearch, EveryShapeMatchesThePointCountOfSmallFields) {
  const struct {
    const char* name;
    uint64_t maxCofactor;
    uint8_t D;
    TWeakKind weak;
  } shapes[] = {
      {"prime order", 1, 0, wkNone},        {"cofactor <= 4", 4, 0, wkNone},
      {"D = 1", 0, 1, wkNone},              {"D = 2", 0, 2, wkNone},
      {"D = 3", 0, 3, wkNone},              {"D = 7", 0, 7, wkNone},
      {"D = 11", 0, 11, wkNone},            {"D = 19", 0, 19, wkNone},
      {"D = 43", 0, 43, wkNone},            {"D = 67", 0, 67, wkNone},
      {"D = 163", 0, 163, wkNone},          {"D = 43, prime order", 1, 43, wkNone},
      {"anomalous", 0, 0, wkAnomalous},     {"anomalous, D = 19", 0, 19, wkAnomalous},
      {"supersingular", 0, 0, wkSupersingular}, {"supersingular, D = 3", 0, 3, wkSupersingular},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    TSearchOptions options;
    // Orders of 14 bits and starts below 2^20 keep every curve within the brute-force bound of
    // ExpectCountedShape.
    options.MinOrderBits = 14;
    options.MaxCofactor = shape.maxCofactor;
    options.Discriminant = shape.D;
    options.Weak = shape.weak;
    for (const long start : {300000L, 524288L, 777777L}) {
      const TShapedCurve c = Shaped(start, options);
      ExpectCountedShape(c);
      // A maxCofactor of 0 means the test checks no bound on h; in the same way, D = 0 means it
      // checks no discriminant.
      if (shape.maxCofactor != 0) {
        EXPECT_LE(ToMpz(c.H), shape.maxCofactor);
      }
      if (shape.D != 0) {
        EXPECT_EQ(c.D, shape.D);
      }
      EXPECT_EQ(c.Weak, shape.weak);
      const mpz_class p = ToMpz(c.P), order = ToMpz(c.H) * ToMpz(c.N);
      // Anomalous means #E = p, trace 1.
      if (shape.weak == wkAnomalous) {
        EXPECT_EQ(order, p);
      }
      // Supersingular means #E = p + 1, trace 0.
      if (shape.weak == wkSupersingular) {
        EXPECT_EQ(order, p + 1);
      }
      // Only the shapes that are not anomalous are required to give a prime above the start.
      if (shape.weak != wkAnomalous) {
        EXPECT_GT(p, start);
      }
    }
  }
}

TEST(ShapedSearch, LargeShapesSatisfyTheCmIdentity) {
  const struct {
    const char* name;
    unsigned bits;
    uint64_t maxCofactor;
    uint8_t D;
    TWeakKind weak;
  } shapes[] = {
      {"prime order 160", 160, 1, 0, wkNone},
      {"prime order 256", 256, 1, 0, wkNone},
      {"prime order 256, D = 163", 256, 1, 163, wkNone},
      {"cofactor <= 2, D = 2", 192, 2, 2, wkNone},
      {"D = 67", 128, 0, 67, wkNone},
      {"anomalous 256", 256, 0, 0, wkAnomalous},
      {"supersingular 256", 256, 0, 0, wkSupersingular},
      {"small subgroup 128", 128, 0, 0, wkSmallSubgroup},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    TSearchOptions options;
    // Example: 256 bits asks for an order of at least 240 bits.
    options.MinOrderBits = static_cast<int32_t>(shape.bits) - 16;
    options.MaxCofactor = shape.maxCofactor;
    options.Discriminant = shape.D;
    options.Weak = shape.weak;
    const TShapedCurve c = Shaped(PowerOfTwo(shape.bits - 1) + 999, options);
    ExpectCmShape(c);
    const mpz_class p = ToMpz(c.P), h = ToMpz(c.H), n = ToMpz(c.N);
    if (shape.maxCofactor != 0) {
      EXPECT_LE(h, shape.maxCofactor);
    }
    if (shape.D != 0) {
      EXPECT_EQ(c.D, shape.D);
    }
    if (shape.weak == wkAnomalous) {
      EXPECT_EQ(h * n, p);
    }
    if (shape.weak == wkSupersingular) {
      EXPECT_EQ(h * n, p + 1);
    }
    // A small-subgroup curve must have n of 16 to 20 bits instead of the usual bits - 16 or more.
    if (shape.weak == wkSmallSubgroup) {
      EXPECT_GE(mpz_sizeinbase(n.get_mpz_t(), 2), 16u);
      EXPECT_LE(mpz_sizeinbase(n.get_mpz_t(), 2), 20u);
    } else {
      EXPECT_GE(mpz_sizeinbase(n.get_mpz_t(), 2), shape.bits - 16);
    }
  }
}

TEST(ShapedSearch, DiscriminantsThatCannotServeTheShapeAreNotTaken) {
  // Prime order without a chosen D skips 1 and 2; 7 has no anomalous primes.
  TSearchOptions prime;
  prime.MinOrderBits = 100;
  prime.MaxCofactor = 1;
  for (const long offset : {1L, 2L, 3L, 4L, 5L}) {
    // Starts 2^120*k + 1 for k = 1..5; every prime-order curve found there must report D > 2 and h
    // = 1.
    const TShapedCurve c = Shaped(PowerOfTwo(120) * offset + 1, prime);
    EXPECT_GT(c.D, 2);
    EXPECT_EQ(ToMpz(c.H), 1);
  }
  TSearchOptions anomalous;
  anomalous.Weak = wkAnomalous;
  anomalous.Discriminant = 7;
  TShapedCurve untouched;
  // ok starts true, so the failure below shows the search cleared it for anomalous with D = 7.
  bool ok = true;
  GenerateShapedCurve(FromMpz(PowerOfTwo(40)), anomalous, nullptr, untouched, ok);
  EXPECT_FALSE(ok);
}

// The sets of a batch, as decimal text, in the order delivered.
std::vector<std::string> Batch(const mpz_class& start, const TSearchOptions& options,
                               int64_t count, uint32_t threads) {
  TBatchRequest request;
  request.Options = options;
  request.Count = count;
  request.Threads = threads;
  // A fixed private key makes each set's R deterministic and equal to SetKeyPair(12345) in the
  // single-search chain.
  request.HasPrivateKey = true;
  request.PrivateKey = FromMpz(12345);
  std::vector<std::string> sets;
  // stopped starts true, so the check below shows the batch cleared it on a full run.
  bool stopped = true;
  GenParamsFromStart(
      FromMpz(start), request, nullptr,
      [&](TGenParams& made) {
        // Records each delivered set with R's x, in delivery order.
        sets.push_back(Describe(made.Curve) + " Rx=" + ToMpz(made.R.X).get_str());
      },
      stopped);
  EXPECT_FALSE(stopped);
  return sets;
}

TEST(GenParamsBatch, GivesTheChainOfSingleSearchesForAnyNumberOfThreads) {
  const struct {
    unsigned bits;
    int32_t minOrderBits;
    uint64_t maxCofactor;
    TWeakKind weak;
    int64_t count;
  } cases[] = {{64, 48, 0, wkNone, 12}, {128, 120, 1, wkNone, 5}, {96, 80, 0, wkAnomalous, 3},
               {96, 80, 0, wkSupersingular, 4}};
  for (const auto& c : cases) {
    TSearchOptions options;
    options.MinOrderBits = c.minOrderBits;
    options.MaxCofactor = c.maxCofactor;
    options.Weak = c.weak;
    const mpz_class start = PowerOfTwo(c.bits - 1) + 77;
    // The chain: each search from the prime the one before found.
    std::vector<std::string> chain;
    mpz_class from = start;
    for (int64_t i = 0; i < c.count; ++i) {
      TGenParams made;
      bool ok = false;
      // ok is not checked here; any difference shows up in the comparison with the batch.
      GenParams(FromMpz(from), options, nullptr, made, ok);
      SetKeyPair(FromMpz(12345), made);
      chain.push_back(Describe(made.Curve) + " Rx=" + ToMpz(made.R.X).get_str());
      // Each search starts from the prime the previous one found; a batch of count sets must
      // reproduce this chain.
      from = ToMpz(made.Curve.P);
    }
    // One, two and four threads must all deliver the same sets in the same order.
    for (const uint32_t threads : {1u, 2u, 4u}) {
      SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(threads) + " threads");
      EXPECT_EQ(Batch(start, options, c.count, threads), chain);
    }
  }
}

TEST(GenParamsBatch, StopsWhenAskedAndDeliversOnlyWholeSets) {
  TBatchRequest request;
  // 240-bit orders from 2^255 with a count of 1000 make the batch long enough that the stop lands
  // mid-run.
  request.Options.MinOrderBits = 240;
  request.Count = 1000;
  request.Threads = 2;
  TSearchControl control;
  int64_t delivered = 0;
  bool stopped = false;
  GenParamsFromStart(
      FromMpz(PowerOfTwo(255)), request, &control,
      [&](TGenParams& made) {
        EXPECT_FALSE(made.R.Infinity);
        // Stop is requested inside the third delivery; exactly 3 deliveries and Done = 3 show that
        // sets finished by other threads afterwards are not handed out.
        if (++delivered == 3) control.Stop.store(true);
      },
      stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(delivered, 3);
  EXPECT_EQ(control.Done.load(), 3u);
  // Candidates counts the search work and must have moved.
  EXPECT_GT(control.Candidates.load(), 0u);
}

TEST(GenParamsBatch, SetsFromSeveralStartsComeInTheOrderOfTheStarts) {
  TBatchRequest request;
  request.Options.MinOrderBits = 64;
  std::vector<TBigInt> starts;
  std::vector<std::string> expected;
  for (const long offset : {900L, 5L, 70000L, 12L, 3L}) {
    // Starts 2^79 + offset*1000003 in an unsorted order; expected holds the single-search prime of
    // each start in that same order.
    const mpz_class start = PowerOfTwo(79) + offset * 1000003;
    starts.push_back(FromMpz(start));
    expected.push_back(ToMpz(Shaped(start, request.Options).P).get_str());
  }
  // Each thread count must deliver the primes in start order, not in finishing order.
  for (const uint32_t threads : {1u, 3u, 8u}) {
    request.Threads = threads;
    std::vector<std::string> primes;
    bool stopped = true;
    GenParamsFromStarts(
        starts, request, nullptr,
        [&](TGenParams& made) { primes.push_back(ToMpz(made.Curve.P).get_str()); }, stopped);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(primes, expected) << threads << " threads";
  }
}

TEST(SmallCurveForDrawing, GivesRealSmallCurvesForEverySizeFromFiveToTwelveBits) {
  for (uint32_t bits = 5; bits <= 12; ++bits) {
    for (const uint32_t start : {0u, 1u, 7u, 1000u, 4095u}) {
      SCOPED_TRACE(std::to_string(bits) + " bits from " + std::to_string(start));
      TShapedCurve c;
      GenerateSmallCurve(bits, start, c);
      ASSERT_FALSE(c.P.Limbs.empty());
      const uint64_t p = ToMpz(c.P).get_ui();
      // The prime must have exactly the requested number of bits.
      EXPECT_EQ(mpz_sizeinbase(ToMpz(c.P).get_mpz_t(), 2), bits);
      EXPECT_GE(ToMpz(c.N), 3);
      ExpectCountedShape(c);
      std::vector<TSmallPoint> points;
      bool ok = false;
      ListSmallCurvePoints(static_cast<uint32_t>(p), static_cast<uint32_t>(ToMpz(c.A).get_ui()),
                           static_cast<uint32_t>(ToMpz(c.B).get_ui()), points, ok);
      ASSERT_TRUE(ok);
      // The +1 stands for O, so the listed points plus O must number h*n.
      EXPECT_EQ(points.size() + 1, mpz_class(ToMpz(c.H) * ToMpz(c.N)).get_ui());
      std::vector<TSmallPoint> multiples;
      ListSmallMultiples(static_cast<uint32_t>(p), static_cast<uint32_t>(ToMpz(c.A).get_ui()),
                         TSmallPoint{static_cast<uint32_t>(ToMpz(c.G.X).get_ui()),
                                     static_cast<uint32_t>(ToMpz(c.G.Y).get_ui())},
                         multiples);
      // Likewise the listed multiples of G plus O must number n, G's order.
      EXPECT_EQ(multiples.size() + 1, ToMpz(c.N).get_ui());
    }
  }
  TShapedCurve untouched;
  // Sizes 4 and 13 lie outside 5 to 12 and must leave the curve untouched, with P still empty.
  GenerateSmallCurve(4, 0, untouched);
  GenerateSmallCurve(13, 0, untouched);
  EXPECT_TRUE(untouched.P.Limbs.empty());
}

TEST(SmallCurveForDrawing, ListsNothingForFieldsItCannotDraw) {
  // The list is filled and ok set beforehand, so each call must both clear the list and set ok to
  // false.
  std::vector<TSmallPoint> points{{1, 2}};
  bool ok = true;
  // Each of these moduli must be refused.
  for (const uint32_t p : {0u, 1u, 2u, 9u, 4096u, 4099u}) {
    ListSmallCurvePoints(p, 1, 1, points, ok);
    EXPECT_FALSE(ok) << p;
    EXPECT_TRUE(points.empty()) << p;
  }
}

}  // namespace
}  // namespace velmorax
