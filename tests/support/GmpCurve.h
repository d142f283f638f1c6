// An independent model of the curve and signature arithmetic on GMP integers, for checking
// our points and signatures: affine group law, right-to-left scalar multiplication, the
// message representative read straight from the character codes, and an ECDSA check.
// It shares no code with the library beyond the record conversions of GmpOracle.h.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <string>

#include "GmpOracle.h"
#include "velmorax/EcCurve.h"

namespace velmorax::testing {

struct GmpPoint {
  mpz_class x;
  mpz_class y;
  bool infinity = true;
};

inline GmpPoint GmpFinitePoint(const mpz_class& x, const mpz_class& y) {
  return {x, y, false};
}

inline GmpPoint ToGmpPoint(const TECPoint& P) {
  if (P.Infinity) return GmpPoint{};
  return GmpFinitePoint(ToMpz(P.X), ToMpz(P.Y));
}

inline TECPoint FromGmpPoint(const GmpPoint& P) {
  TECPoint result;
  result.X = FromMpz(P.infinity ? mpz_class(0) : P.x);
  result.Y = FromMpz(P.infinity ? mpz_class(0) : P.y);
  result.Infinity = P.infinity;
  return result;
}

inline mpz_class GmpMod(const mpz_class& v, const mpz_class& m) {
  mpz_class r;
  mpz_fdiv_r(r.get_mpz_t(), v.get_mpz_t(), m.get_mpz_t());
  return r;
}

// The inverse of v modulo m, or 0 when there is none.
inline mpz_class GmpInverse(const mpz_class& v, const mpz_class& m) {
  mpz_class inverse;
  if (mpz_invert(inverse.get_mpz_t(), v.get_mpz_t(), m.get_mpz_t()) == 0) return 0;
  return inverse;
}

inline bool GmpOnCurve(const GmpPoint& P, const mpz_class& p, const mpz_class& a,
                       const mpz_class& b) {
  if (P.infinity) return true;
  return GmpMod(P.y * P.y - (P.x * P.x * P.x + a * P.x + b), p) == 0;
}

// P + Q on y^2 = x^3 + a*x + b over GF(p); coordinates are compared modulo p, so points
// read from outside (a window's fields) need not be reduced first.
inline GmpPoint GmpAdd(const GmpPoint& P, const GmpPoint& Q, const mpz_class& p,
                       const mpz_class& a) {
  if (P.infinity) return Q;
  if (Q.infinity) return P;
  mpz_class slope;
  if (GmpMod(P.x - Q.x, p) == 0) {
    if (GmpMod(P.y + Q.y, p) == 0) return GmpPoint{};
    slope = GmpMod((3 * P.x * P.x + a) * GmpInverse(2 * P.y, p), p);
  } else {
    slope = GmpMod((Q.y - P.y) * GmpInverse(Q.x - P.x, p), p);
  }
  const mpz_class x = GmpMod(slope * slope - P.x - Q.x, p);
  const mpz_class y = GmpMod(slope * (P.x - x) - P.y, p);
  return GmpFinitePoint(x, y);
}

// |k| * P, least significant bit first (the library scans from the top).
inline GmpPoint GmpMultiply(const GmpPoint& P, const mpz_class& k, const mpz_class& p,
                            const mpz_class& a) {
  GmpPoint result;
  GmpPoint addend = P;
  mpz_class rest = abs(k);
  while (rest != 0) {
    if (mpz_odd_p(rest.get_mpz_t())) result = GmpAdd(result, addend, p, a);
    addend = GmpAdd(addend, addend, p, a);
    rest >>= 1;
  }
  return result;
}

// The message's codes as base-256 digits (a code above 255 reads as '?'), shifted right so
// that at most bitlen(n) - 1 bits remain.
inline mpz_class GmpRepresentative(const std::u16string& message, const mpz_class& n) {
  const size_t keep = mpz_sizeinbase(n.get_mpz_t(), 2) - 1;
  mpz_class value = 0;
  for (char16_t c : message) {
    value <<= 8;
    value += static_cast<unsigned long>(c > 0xFF ? u'?' : c);
  }
  const size_t have = 8 * message.size();
  if (have > keep) value >>= static_cast<mp_bitcnt_t>(have - keep);
  return value;
}

// The textbook ECDSA check with w, u1, u2 and the point sum all computed here.
inline bool GmpEcdsaVerify(const mpz_class& e, const mpz_class& r, const mpz_class& s,
                           const mpz_class& p, const mpz_class& a, const mpz_class& n,
                           const GmpPoint& G, const GmpPoint& R) {
  if (r < 1 || r >= n || s < 1 || s >= n) return false;
  const mpz_class w = GmpInverse(s, n);
  if (w == 0) return false;
  const mpz_class u1 = GmpMod(e * w, n);
  const mpz_class u2 = GmpMod(r * w, n);
  const GmpPoint sum = GmpAdd(GmpMultiply(G, u1, p, a), GmpMultiply(R, u2, p, a), p, a);
  return !sum.infinity && GmpMod(sum.x, n) == r;
}

}  // namespace velmorax::testing
