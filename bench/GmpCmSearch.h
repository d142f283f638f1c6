// The yardstick for GenerateCmCurve: the same CM search written on GMP integers, step for
// step (prime candidates by trial division and strong probable-prime rounds, the discriminant
// tables and the norm equation by form reduction, the order screen, the twists, the point
// search with the same square roots, Jacobian scalar multiples), so that the two benchmarks
// time the same work and the set-up can check that both find the same curve.
#pragma once

#include <gmpxx.h>

#include <cstdint>

namespace velmorax::bench {

struct GmpCmCurve {
  mpz_class p, a, b, h, n, gx, gy;
  bool infinity = true;
};

// From the start in p: the curve GenerateCmCurve finds (p, a, b, h, n, G).
void GmpGenerateCmCurve(const mpz_class& start, int32_t minOrderBits, GmpCmCurve& curve);

}  // namespace velmorax::bench
