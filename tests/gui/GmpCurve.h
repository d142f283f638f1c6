// Affine arithmetic on y^2 = x^3 + a*x + b over GF(p), written on GMP alone, to check the
// window's parameters without trusting the curve code that produced them.
#pragma once

#include <gmpxx.h>

namespace velmorax::testing {

struct GmpPoint {
  mpz_class x, y;
  bool infinity = false;
};

inline mpz_class Reduced(const mpz_class& v, const mpz_class& p) {
  mpz_class r;
  mpz_mod(r.get_mpz_t(), v.get_mpz_t(), p.get_mpz_t());
  return r;
}

inline mpz_class Inverse(const mpz_class& v, const mpz_class& p) {
  mpz_class r;
  mpz_invert(r.get_mpz_t(), v.get_mpz_t(), p.get_mpz_t());
  return r;
}

inline bool OnCurve(const GmpPoint& P, const mpz_class& a, const mpz_class& b, const mpz_class& p) {
  return P.infinity || Reduced(P.y * P.y - (P.x * P.x * P.x + a * P.x + b), p) == 0;
}

// The b of the curve with coefficient a through P.
inline mpz_class ImpliedB(const GmpPoint& P, const mpz_class& a, const mpz_class& p) {
  return Reduced(P.y * P.y - P.x * P.x * P.x - a * P.x, p);
}

inline GmpPoint Add(const GmpPoint& P, const GmpPoint& Q, const mpz_class& a, const mpz_class& p) {
  if (P.infinity) return Q;
  if (Q.infinity) return P;
  mpz_class slope;
  if (Reduced(P.x - Q.x, p) == 0) {
    if (Reduced(P.y + Q.y, p) == 0) return GmpPoint{0, 0, true};
    slope = Reduced((3 * P.x * P.x + a) * Inverse(2 * P.y, p), p);
  } else {
    slope = Reduced((Q.y - P.y) * Inverse(Q.x - P.x, p), p);
  }
  const mpz_class x = Reduced(slope * slope - P.x - Q.x, p);
  const mpz_class y = Reduced(slope * (P.x - x) - P.y, p);
  return GmpPoint{x, y, false};
}

inline GmpPoint Multiply(const GmpPoint& P, mpz_class k, const mpz_class& a, const mpz_class& p) {
  GmpPoint result{0, 0, true};
  GmpPoint addend = P;
  while (k > 0) {
    if (mpz_odd_p(k.get_mpz_t())) result = Add(result, addend, a, p);
    addend = Add(addend, addend, a, p);
    k >>= 1;
  }
  return result;
}

}  // namespace velmorax::testing
