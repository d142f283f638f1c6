// Division and modular arithmetic, ours beside GMP at the same operand sizes: reduction of a
// 2k-bit value by a k-bit modulus (remainder alone, and with the quotient), modular product,
// inverse, and a power with a full-size exponent. Names are BM_<operation>/<library>/<bits>,
// registered in pairs so that ours and GMP's are listed next to each other.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include "GmpOperands.h"
#include "SideBySide.h"
#include "velmorax/BigInt.h"

namespace {

using velmorax::TBigInt;
using velmorax::bench::FixedValue;
using velmorax::bench::Mpz;
using velmorax::bench::ToOurs;

// The operands of one size: modulus m (odd), a dividend of twice its size, two factors
// below m, a value coprime to m, and an exponent as long as m.
struct Operands {
  Mpz m, wide, x, y, unit, e;
  explicit Operands(int bits) {
    FixedValue(bits, 11, true, m);
    FixedValue(2 * bits, 12, false, wide);
    FixedValue(bits - 1, 13, false, x);
    FixedValue(bits - 1, 14, false, y);
    FixedValue(bits - 1, 15, false, unit);
    Mpz g;
    for (mpz_gcd(g.z, unit.z, m.z); mpz_cmp_ui(g.z, 1) != 0; mpz_gcd(g.z, unit.z, m.z)) {
      mpz_add_ui(unit.z, unit.z, 1);
    }
    FixedValue(bits, 16, false, e);
  }
};

void ModVelmorax(benchmark::State& state, int bits) {
  const Operands o(bits);
  const TBigInt a = ToOurs(o.wide.z);
  const TBigInt m = ToOurs(o.m.z);
  TBigInt r;
  for (auto _ : state) {
    velmorax::BigMod(a, m, r);
    benchmark::DoNotOptimize(r.Limbs.data());
  }
}

void ModGmp(benchmark::State& state, int bits) {
  const Operands o(bits);
  Mpz r;
  for (auto _ : state) {
    mpz_fdiv_r(r.z, o.wide.z, o.m.z);
    benchmark::DoNotOptimize(r.z);
  }
}

void DivModVelmorax(benchmark::State& state, int bits) {
  const Operands o(bits);
  const TBigInt a = ToOurs(o.wide.z);
  const TBigInt m = ToOurs(o.m.z);
  TBigInt q;
  TBigInt r;
  for (auto _ : state) {
    velmorax::BigDivMod(a, m, q, r);
    benchmark::DoNotOptimize(q.Limbs.data());
    benchmark::DoNotOptimize(r.Limbs.data());
  }
}

void DivModGmp(benchmark::State& state, int bits) {
  const Operands o(bits);
  Mpz q;
  Mpz r;
  for (auto _ : state) {
    mpz_fdiv_qr(q.z, r.z, o.wide.z, o.m.z);
    benchmark::DoNotOptimize(q.z);
    benchmark::DoNotOptimize(r.z);
  }
}

void MulModVelmorax(benchmark::State& state, int bits) {
  const Operands o(bits);
  const TBigInt a = ToOurs(o.x.z);
  const TBigInt b = ToOurs(o.y.z);
  const TBigInt m = ToOurs(o.m.z);
  TBigInt r;
  for (auto _ : state) {
    velmorax::BigMulMod(a, b, m, r);
    benchmark::DoNotOptimize(r.Limbs.data());
  }
}

void MulModGmp(benchmark::State& state, int bits) {
  const Operands o(bits);
  Mpz product;
  Mpz r;
  for (auto _ : state) {
    mpz_mul(product.z, o.x.z, o.y.z);
    mpz_mod(r.z, product.z, o.m.z);
    benchmark::DoNotOptimize(r.z);
  }
}

void InverseModVelmorax(benchmark::State& state, int bits) {
  const Operands o(bits);
  const TBigInt a = ToOurs(o.unit.z);
  const TBigInt m = ToOurs(o.m.z);
  TBigInt r;
  for (auto _ : state) {
    velmorax::BigInverseMod(a, m, r);
    benchmark::DoNotOptimize(r.Limbs.data());
  }
}

void InverseModGmp(benchmark::State& state, int bits) {
  const Operands o(bits);
  Mpz r;
  for (auto _ : state) {
    mpz_invert(r.z, o.unit.z, o.m.z);
    benchmark::DoNotOptimize(r.z);
  }
}

void PowModVelmorax(benchmark::State& state, int bits) {
  const Operands o(bits);
  const TBigInt base = ToOurs(o.x.z);
  const TBigInt e = ToOurs(o.e.z);
  const TBigInt m = ToOurs(o.m.z);
  TBigInt r;
  for (auto _ : state) {
    velmorax::BigPowMod(base, e, m, r);
    benchmark::DoNotOptimize(r.Limbs.data());
  }
}

void PowModGmp(benchmark::State& state, int bits) {
  const Operands o(bits);
  Mpz r;
  for (auto _ : state) {
    mpz_powm(r.z, o.x.z, o.e.z, o.m.z);
    benchmark::DoNotOptimize(r.z);
  }
}

const bool kRegistered =
    velmorax::bench::RegisterSideBySide({{"BM_Mod", ModVelmorax, ModGmp},
                                         {"BM_DivMod", DivModVelmorax, DivModGmp},
                                         {"BM_MulMod", MulModVelmorax, MulModGmp},
                                         {"BM_InverseMod", InverseModVelmorax, InverseModGmp},
                                         {"BM_PowMod", PowModVelmorax, PowModGmp}},
                                        {96, 256, 521, 1024});

}  // namespace
