// Integer multiplication, squaring and decimal text conversion, ours beside GMP at the
// same operand sizes. Names are BM_<operation>/<library>/<bits> and each pair is
// registered together so that ours and GMP's are listed next to each other.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "SideBySide.h"
#include "velmorax/BigInt.h"

namespace {

using velmorax::TBigInt;

// A fixed operand of exactly the given bit length, as decimal text.
std::string OperandText(int bits, unsigned long seed) {
  gmp_randstate_t state;
  gmp_randinit_mt(state);
  gmp_randseed_ui(state, seed);
  mpz_t z;
  mpz_init(z);
  mpz_urandomb(z, state, static_cast<mp_bitcnt_t>(bits));
  mpz_setbit(z, static_cast<mp_bitcnt_t>(bits - 1));
  std::unique_ptr<char, void (*)(void*)> text(mpz_get_str(nullptr, 10, z), std::free);
  std::string result(text.get());
  mpz_clear(z);
  gmp_randclear(state);
  return result;
}

TBigInt OurOperand(int bits, unsigned long seed) {
  TBigInt a;
  velmorax::DecimalStringToBig(OperandText(bits, seed), a);
  return a;
}

// RAII holder so that a benchmark leaves no GMP memory behind.
struct Mpz {
  explicit Mpz(const std::string& decimal) { mpz_init_set_str(z, decimal.c_str(), 10); }
  Mpz() { mpz_init(z); }
  ~Mpz() { mpz_clear(z); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  mpz_t z;
};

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
  const Mpz a(OperandText(bits, 1));
  const Mpz b(OperandText(bits, 2));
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
  const Mpz a(OperandText(bits, 3));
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
  const Mpz a(OperandText(bits, 5));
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
