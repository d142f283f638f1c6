// GMP operands for the side-by-side benchmarks: fixed values of an exact bit length, made
// on GMP and handed to us through decimal text so that no arithmetic of ours shapes them.
#pragma once

#include <gmp.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "velmorax/BigInt.h"

namespace velmorax::bench {

// RAII holder so that a benchmark leaves no GMP memory behind.
struct Mpz {
  Mpz() { mpz_init(z); }
  ~Mpz() { mpz_clear(z); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  mpz_t z;
};

// A fixed value of exactly `bits` bits; `odd` sets its lowest bit too.
inline void FixedValue(int bits, unsigned long seed, bool odd, Mpz& out) {
  gmp_randstate_t state;
  gmp_randinit_mt(state);
  gmp_randseed_ui(state, seed);
  mpz_urandomb(out.z, state, static_cast<mp_bitcnt_t>(bits));
  mpz_setbit(out.z, static_cast<mp_bitcnt_t>(bits - 1));
  if (odd) mpz_setbit(out.z, 0);
  gmp_randclear(state);
}

inline std::string DecimalText(mpz_srcptr value) {
  std::unique_ptr<char, void (*)(void*)> text(mpz_get_str(nullptr, 10, value), std::free);
  return std::string(text.get());
}

inline TBigInt ToOurs(mpz_srcptr value) {
  TBigInt a;
  DecimalStringToBig(DecimalText(value), a);
  return a;
}

}  // namespace velmorax::bench
