// Scalar multiples and the CM curve search: our EcPointMultiply beside OpenSSL's generic
// prime-curve multiplication on the same curves, and GenerateCmCurve per curve from a few
// fixed starts per size beside the same search on GMP.
#include <benchmark/benchmark.h>
#include <gmpxx.h>
#include <openssl/bn.h>
#include <openssl/ec.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GmpCmSearch.h"
#include "OpenSslOperands.h"
#include "SideBySide.h"
#include "velmorax/BigInt.h"
#include "velmorax/EcCurve.h"

namespace {

using velmorax::TBigInt;
using velmorax::TECPoint;
using velmorax::bench::ToBignum;

struct Curve {
  TBigInt p, a, b, h, n;
  TECPoint G;
};

// 2^(bits-1) + offset as a record, through decimal text of the offset only.
TBigInt Start(int bits, int offset) {
  std::string binary(static_cast<size_t>(bits), '0');
  binary[0] = '1';
  TBigInt start;
  velmorax::BinaryStringToBig(binary, start);
  TBigInt add;
  velmorax::DecimalStringToBig(std::to_string(offset), add);
  TBigInt sum;
  velmorax::BigAdd(start, add, sum);
  return sum;
}

int32_t MinimumOrderBits(int bits) {
  return bits == 86 ? 60 : bits - 16;
}

const Curve& CurveOfSize(int bits) {
  static std::map<int, Curve> curves;
  auto it = curves.find(bits);
  if (it == curves.end()) {
    Curve c;
    c.p = Start(bits, 1234567);
    velmorax::GenerateCmCurve(c.p, c.a, c.b, c.h, c.n, MinimumOrderBits(bits), c.G);
    it = curves.emplace(bits, std::move(c)).first;
  }
  return it->second;
}

// A full-size scalar: n - 2 (all of n's bits, about half of them ones).
TBigInt FullScalar(const Curve& c) {
  TBigInt two, k;
  velmorax::DecimalStringToBig("2", two);
  velmorax::BigSub(c.n, two, k);
  return k;
}

void BM_EcPointMultiply(benchmark::State& state) {
  const Curve& c = CurveOfSize(static_cast<int>(state.range(0)));
  const TBigInt k = FullScalar(c);
  for (auto _ : state) {
    TECPoint R;
    velmorax::EcPointMultiply(c.G, c.p, c.a, k, R);
    benchmark::DoNotOptimize(R);
  }
}
BENCHMARK(BM_EcPointMultiply)
    ->Name("BM_PointMultiply/Velmorax")
    ->Arg(86)
    ->Arg(256)
    ->Arg(384)
    ->Arg(521)
    ->Unit(benchmark::kMicrosecond);

// OpenSSL's generic GF(p) curve code on the same curve, base point and scalar.
void BM_OpenSslPointMultiply(benchmark::State& state) {
  const Curve& c = CurveOfSize(static_cast<int>(state.range(0)));
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* p = ToBignum(c.p);
  BIGNUM* a = ToBignum(c.a);
  BIGNUM* b = ToBignum(c.b);
  BIGNUM* x = ToBignum(c.G.X);
  BIGNUM* y = ToBignum(c.G.Y);
  BIGNUM* k = ToBignum(FullScalar(c));
  EC_GROUP* group = EC_GROUP_new_curve_GFp(p, a, b, ctx);
  EC_POINT* G = EC_POINT_new(group);
  EC_POINT_set_affine_coordinates(group, G, x, y, ctx);
  EC_POINT* R = EC_POINT_new(group);
  for (auto _ : state) {
    EC_POINT_mul(group, R, nullptr, G, k, ctx);
    BIGNUM* rx = BN_new();
    EC_POINT_get_affine_coordinates(group, R, rx, nullptr, ctx);
    BN_free(rx);
  }
  EC_POINT_free(R);
  EC_POINT_free(G);
  EC_GROUP_free(group);
  for (BIGNUM* v : {p, a, b, x, y, k}) BN_free(v);
  BN_CTX_free(ctx);
}
BENCHMARK(BM_OpenSslPointMultiply)
    ->Name("BM_PointMultiply/OpenSsl")
    ->Arg(86)
    ->Arg(256)
    ->Arg(384)
    ->Arg(521)
    ->Unit(benchmark::kMicrosecond);

// Each iteration builds one curve, cycling through four fixed starts of the size; the GMP
// yardstick runs the same search from the same starts. Both are checked once, outside the
// timing, to find the same curve from the first start.
constexpr int kSearchOffsets[] = {12345, 987654, 31415926, 27182818};

void GenerateCmCurveVelmorax(benchmark::State& state, int bits) {
  size_t next = 0;
  for (auto _ : state) {
    Curve c;
    c.p = Start(bits, kSearchOffsets[next++ % 4]);
    velmorax::GenerateCmCurve(c.p, c.a, c.b, c.h, c.n, MinimumOrderBits(bits), c.G);
    benchmark::DoNotOptimize(c);
  }
}

mpz_class GmpStart(int bits, int offset) {
  mpz_class start = 1;
  start <<= bits - 1;
  return start + offset;
}

void GenerateCmCurveGmp(benchmark::State& state, int bits) {
  size_t next = 0;
  for (auto _ : state) {
    velmorax::bench::GmpCmCurve c;
    velmorax::bench::GmpGenerateCmCurve(GmpStart(bits, kSearchOffsets[next++ % 4]),
                                        MinimumOrderBits(bits), c);
    benchmark::DoNotOptimize(c);
  }
  velmorax::bench::GmpCmCurve theirs;
  velmorax::bench::GmpGenerateCmCurve(GmpStart(bits, kSearchOffsets[0]), MinimumOrderBits(bits),
                                      theirs);
  Curve ours;
  ours.p = Start(bits, kSearchOffsets[0]);
  velmorax::GenerateCmCurve(ours.p, ours.a, ours.b, ours.h, ours.n, MinimumOrderBits(bits), ours.G);
  const auto same = [](const TBigInt& x, const mpz_class& y) {
    std::string text;
    velmorax::BigToDecimalString(x, text);
    return text == y.get_str();
  };
  if (!same(ours.p, theirs.p) || !same(ours.a, theirs.a) || !same(ours.b, theirs.b) ||
      !same(ours.n, theirs.n) || !same(ours.G.X, theirs.gx) || !same(ours.G.Y, theirs.gy)) {
    state.SkipWithError("the GMP yardstick found another curve");
  }
}

const bool kSearchRegistered = [] {
  for (int bits : {86, 160, 256, 384, 521, 1024}) {
    const int iterations = bits >= 1024 ? 4 : 8;
    benchmark::RegisterBenchmark(
        velmorax::bench::SideBySideName("BM_GenerateCmCurve", "Velmorax", bits).c_str(),
        [bits](benchmark::State& state) { GenerateCmCurveVelmorax(state, bits); })
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        velmorax::bench::SideBySideName("BM_GenerateCmCurve", "Gmp", bits).c_str(),
        [bits](benchmark::State& state) { GenerateCmCurveGmp(state, bits); })
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
