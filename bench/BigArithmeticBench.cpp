// Integer multiplication, squaring and decimal text conversion, ours beside GMP at the
// same operand sizes. Names are BM_<operation>/<library>/<bits> and each pair is
// registered together so that ours and GMP's are listed next to each other.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <string>

#include "GmpOperands.h"
#include "SideBySide.h"
#include "velmorax/BigInt.h"

namespace {

using velmorax::TBigInt;
using velmorax::bench::FixedValue;
using velmorax::bench::Mpz;

// A fixed operand of exactly the given bit length, as decimal text.
std::string OperandText(int bits, unsigned long seed) {
  Mpz z;
  FixedValue(bits, seed, false, z);
  return velmorax::bench::DecimalText(z.z);
}

TBigInt OurOperand(int bits, unsigned long seed) {
  TBigInt a;
  velmorax::DecimalStringToBig(OperandText(bits, seed), a);
  return a;
}

void MulVelmorax(benchmark::State& state, int bits) {
  const TBigInt a = OurOperand(bits, 1);
  const TBigInt b = OurOperand(bits, 2);
  TBigInt c;
  for (auto _ : state) {
    velmorax::BigMul(a, b, c);
    benchmark::DoNotOptimize(c.Limbs.data());
  }
}

void MulGmp(benchmark::State& state, int bits) {
  Mpz a;
  FixedValue(bits, 1, false, a);
  Mpz b;
  FixedValue(bits, 2, false, b);
  Mpz c;
  for (auto _ : state) {
    mpz_mul(c.z, a.z, b.z);
    benchmark::DoNotOptimize(c.z);
  }
}

void SquareVelmorax(benchmark::State& state, int bits) {
  const TBigInt a = OurOperand(bits, 3);
  TBigInt b;
  for (auto _ : state) {
    velmorax::BigSquare(a, b);
    benchmark::DoNotOptimize(b.Limbs.data());
  }
}

void SquareGmp(benchmark::State& state, int bits) {
  Mpz a;
  FixedValue(bits, 3, false, a);
  Mpz b;
  for (auto _ : state) {
    mpz_mul(b.z, a.z, a.z);
    benchmark::DoNotOptimize(b.z);
  }
}

void DecimalReadVelmorax(benchmark::State& state, int bits) {
  const std::string text = OperandText(bits, 4);
  TBigInt a;
  for (auto _ : state) {
    velmorax::DecimalStringToBig(text, a);
    benchmark::DoNotOptimize(a.Limbs.data());
  }
}

void DecimalReadGmp(benchmark::State& state, int bits) {
  const std::string text = OperandText(bits, 4);
  Mpz a;
  for (auto _ : state) {
    mpz_set_str(a.z, text.c_str(), 10);
    benchmark::DoNotOptimize(a.z);
  }
}

void DecimalWriteVelmorax(benchmark::State& state, int bits) {
  const TBigInt a = OurOperand(bits, 5);
  std::string text;
  for (auto _ : state) {
    velmorax::BigToDecimalString(a, text);
    benchmark::DoNotOptimize(text.data());
  }
}

void DecimalWriteGmp(benchmark::State& state, int bits) {
  Mpz a;
  FixedValue(bits, 5, false, a);
  // A buffer of the documented worst-case size, so that only the conversion is timed.
  std::string buffer(mpz_sizeinbase(a.z, 10) + 2, '\0');
  for (auto _ : state) {
    mpz_get_str(buffer.data(), 10, a.z);
    benchmark::DoNotOptimize(buffer.data());
  }
}

const bool kRegistered = velmorax::bench::RegisterSideBySide(
    {{"BM_Mul", MulVelmorax, MulGmp},
     {"BM_Square", SquareVelmorax, SquareGmp},
     {"BM_DecimalRead", DecimalReadVelmorax, DecimalReadGmp},
     {"BM_DecimalWrite", DecimalWriteVelmorax, DecimalWriteGmp}},
    {96, 256, 1024, 4096});

}  // namespace
