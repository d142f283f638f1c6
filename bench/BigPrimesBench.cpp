// Probable-prime tests: ours beside GMP's, with the same number of rounds, on primes of the
// sizes the curve search and the command line meet. Both sides run on a prime, so every
// round is paid (trial division finds nothing, every base passes).
#include <benchmark/benchmark.h>
#include <gmpxx.h>

#include <cstdint>
#include <string>

#include "SideBySide.h"
#include "velmorax/BigInt.h"

namespace {

// The rounds the window's prime search uses for its starts.
constexpr uint32_t kRounds = 37;

// A fixed prime of exactly `bits` bits: the Mersenne prime for 521, otherwise the first
// prime above 2^(bits-1) + 2^(bits-2) + 12345.
mpz_class PrimeOfBits(int bits) {
  if (bits == 521) return (mpz_class(1) << 521) - 1;
  mpz_class p = (mpz_class(1) << (bits - 1)) + (mpz_class(1) << (bits - 2)) + 12345;
  mpz_nextprime(p.get_mpz_t(), p.get_mpz_t());
  return p;
}

// A residue without the bit pattern of p, so the Jacobi loop runs its typical length.
mpz_class ScrambledResidue(const mpz_class& p) {
  gmp_randclass random(gmp_randinit_default);
  random.seed(20261215);
  return random.get_z_range(p - 1) + 1;
}

velmorax::TBigInt ToBig(const mpz_class& z) {
  velmorax::TBigInt a;
  velmorax::DecimalStringToBig(z.get_str(), a);
  return a;
}

void IsProbablePrimeVelmorax(benchmark::State& state, int bits) {
  const velmorax::TBigInt n = ToBig(PrimeOfBits(bits));
  for (auto _ : state) {
    bool ok = false;
    velmorax::BigIsProbablePrime(n, kRounds, ok);
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("prime reported composite");
  }
}

void IsProbablePrimeGmp(benchmark::State& state, int bits) {
  const mpz_class n = PrimeOfBits(bits);
  for (auto _ : state) {
    const int answer = mpz_probab_prime_p(n.get_mpz_t(), kRounds);
    benchmark::DoNotOptimize(answer);
  }
}

void TrialDivisionVelmorax(benchmark::State& state, int bits) {
  const velmorax::TBigInt n = ToBig(PrimeOfBits(bits));
  for (auto _ : state) {
    bool ok = false;
    velmorax::BigTrialDivision(n, ok);
    benchmark::DoNotOptimize(ok);
  }
}

void JacobiVelmorax(benchmark::State& state, int bits) {
  const mpz_class p = PrimeOfBits(bits);
  const velmorax::TBigInt n = ToBig(p);
  const velmorax::TBigInt a = ToBig(ScrambledResidue(p));
  for (auto _ : state) {
    int32_t j = 0;
    velmorax::BigJacobi(a, n, j);
    benchmark::DoNotOptimize(j);
  }
}

void JacobiGmp(benchmark::State& state, int bits) {
  const mpz_class p = PrimeOfBits(bits);
  const mpz_class a = ScrambledResidue(p);
  for (auto _ : state) {
    const int j = mpz_jacobi(a.get_mpz_t(), p.get_mpz_t());
    benchmark::DoNotOptimize(j);
  }
}

// A residue modulo a prime = 1 mod 2^16, so the ladder of squarings runs long.
void SqrtModVelmorax(benchmark::State& state, int bits) {
  mpz_class p = (mpz_class(1) << (bits - 1)) + 1;
  while (mpz_probab_prime_p(p.get_mpz_t(), 30) == 0) p += mpz_class(1) << 16;
  const mpz_class root = ScrambledResidue(p);
  const velmorax::TBigInt n = ToBig(p);
  const velmorax::TBigInt a = ToBig(root * root % p);
  for (auto _ : state) {
    velmorax::TBigInt r;
    velmorax::BigSqrtMod(a, n, r);
    benchmark::DoNotOptimize(r);
  }
}

// The window's prime search: from an 86-bit start (an eleven-character text) to the next
// probable prime with 37 rounds. GMP's next-prime search runs beside it for scale, with its
// own rounds.
void NextPrimeVelmorax(benchmark::State& state, int bits) {
  const mpz_class start = ScrambledResidue(mpz_class(1) << bits) | (mpz_class(1) << (bits - 1));
  const velmorax::TBigInt n = ToBig(start);
  for (auto _ : state) {
    velmorax::TBigInt p = n;
    velmorax::BigNextPrime(p, kRounds);
    benchmark::DoNotOptimize(p);
  }
}

void NextPrimeGmp(benchmark::State& state, int bits) {
  const mpz_class start = ScrambledResidue(mpz_class(1) << bits) | (mpz_class(1) << (bits - 1));
  for (auto _ : state) {
    mpz_class p;
    mpz_nextprime(p.get_mpz_t(), start.get_mpz_t());
    benchmark::DoNotOptimize(p);
  }
}

void Register(const char* operation, const char* library, velmorax::bench::SizedBenchmark run,
              int bits) {
  benchmark::RegisterBenchmark(velmorax::bench::SideBySideName(operation, library, bits).c_str(),
                               [run, bits](benchmark::State& state) { run(state, bits); })
      ->Unit(benchmark::kMicrosecond);
}

// Ours and GMP's are registered side by side for each size.
const bool kRegistered = [] {
  for (const int bits : {96, 256, 521, 1024}) {
    Register("BM_IsProbablePrime37", "Velmorax", IsProbablePrimeVelmorax, bits);
    Register("BM_IsProbablePrime37", "Gmp", IsProbablePrimeGmp, bits);
  }
  for (const int bits : {86, 256}) {
    Register("BM_NextPrime37", "Velmorax", NextPrimeVelmorax, bits);
    Register("BM_NextPrime37", "Gmp", NextPrimeGmp, bits);
  }
  for (const int bits : {96, 256, 1024}) {
    Register("BM_Jacobi", "Velmorax", JacobiVelmorax, bits);
    Register("BM_Jacobi", "Gmp", JacobiGmp, bits);
  }
  for (const int bits : {96, 1024})
    Register("BM_TrialDivision", "Velmorax", TrialDivisionVelmorax, bits);
  for (const int bits : {96, 256}) Register("BM_SqrtMod", "Velmorax", SqrtModVelmorax, bits);
  return true;
}();

}  // namespace
