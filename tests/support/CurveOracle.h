// An independent model of small curves for checking the curve construction: 64-bit
// arithmetic modulo primes below 2^31, Legendre symbols by Euler's criterion, point
// counting over every x, and an affine group law. It uses nothing of the library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmorax::testing {

inline uint64_t ModPow(uint64_t base, uint64_t exponent, uint64_t p) {
  uint64_t result = 1 % p;
  base %= p;
  while (exponent != 0) {
    if (exponent & 1u) result = result * base % p;
    base = base * base % p;
    exponent >>= 1;
  }
  return result;
}

// v mod p for a signed v.
inline uint64_t Reduce(int64_t v, uint64_t p) {
  const int64_t r = v % static_cast<int64_t>(p);
  return static_cast<uint64_t>(r < 0 ? r + static_cast<int64_t>(p) : r);
}

// The Legendre symbol (v / p) for an odd prime p: 1, -1 or 0.
inline int Legendre(uint64_t v, uint64_t p) {
  const uint64_t e = ModPow(v % p, (p - 1) / 2, p);
  return e == 0 ? 0 : (e == 1 ? 1 : -1);
}

// A square root of the nonzero square v modulo the odd prime p (Tonelli-Shanks).
inline uint64_t SmallSqrt(uint64_t v, uint64_t p) {
  v %= p;
  uint64_t q = p - 1;
  uint64_t s = 0;
  while (q % 2 == 0) {
    q /= 2;
    ++s;
  }
  uint64_t z = 2;
  while (Legendre(z, p) != -1) ++z;
  uint64_t m = s;
  uint64_t c = ModPow(z, q, p);
  uint64_t t = ModPow(v, q, p);
  uint64_t r = ModPow(v, (q + 1) / 2, p);
  while (t != 1) {
    uint64_t i = 0;
    for (uint64_t t2 = t; t2 != 1; t2 = t2 * t2 % p) ++i;
    uint64_t b = c;
    for (uint64_t j = 0; j + i + 1 < m; ++j) b = b * b % p;
    m = i;
    c = b * b % p;
    t = t * c % p;
    r = r * b % p;
  }
  return r;
}

inline bool IsSmallPrime(uint64_t n) {
  if (n < 2) return false;
  for (uint64_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

// The quadratic-residue character of every residue modulo p, for counting whole fields.
class ResidueTable {
 public:
  explicit ResidueTable(uint64_t p) : p_(p), symbol_(p, -1) {
    symbol_[0] = 0;
    for (uint64_t x = 1; x < p; ++x) symbol_[x * x % p] = 1;
  }
  int Symbol(uint64_t v) const { return symbol_[v % p_]; }
  uint64_t Modulus() const { return p_; }

 private:
  uint64_t p_;
  std::vector<int8_t> symbol_;
};

// #E(GF(p)) for y^2 = x^3 + a*x + b: the point at infinity plus 1 + (f(x)/p) for each x.
inline uint64_t CountPoints(const ResidueTable& residues, uint64_t a, uint64_t b) {
  const uint64_t p = residues.Modulus();
  uint64_t count = 1;
  for (uint64_t x = 0; x < p; ++x) {
    const uint64_t f = (x * x % p * x + a % p * x + b) % p;
    count += static_cast<uint64_t>(1 + residues.Symbol(f));
  }
  return count;
}

struct SmallPoint {
  uint64_t x = 0;
  uint64_t y = 0;
  bool infinity = true;
};

inline SmallPoint SmallAdd(const SmallPoint& P, const SmallPoint& Q, uint64_t p, uint64_t a) {
  if (P.infinity) return Q;
  if (Q.infinity) return P;
  uint64_t slope = 0;
  if (P.x == Q.x) {
    if ((P.y + Q.y) % p == 0) return SmallPoint{};
    slope = (3 * P.x % p * P.x + a) % p * ModPow(2 * P.y % p, p - 2, p) % p;
  } else {
    slope = (Q.y + p - P.y) % p * ModPow((Q.x + p - P.x) % p, p - 2, p) % p;
  }
  SmallPoint R;
  R.infinity = false;
  R.x = (slope * slope % p + 2 * p - P.x - Q.x) % p;
  R.y = (slope * ((P.x + p - R.x) % p) % p + p - P.y) % p;
  return R;
}

// k * P, least significant bit first.
inline SmallPoint SmallMultiply(SmallPoint P, uint64_t k, uint64_t p, uint64_t a) {
  SmallPoint result;
  while (k != 0) {
    if (k & 1u) result = SmallAdd(result, P, p, a);
    P = SmallAdd(P, P, p, a);
    k >>= 1;
  }
  return result;
}

inline bool SmallOnCurve(const SmallPoint& P, uint64_t p, uint64_t a, uint64_t b) {
  if (P.infinity) return true;
  return P.y * P.y % p == (P.x * P.x % p * P.x + a * P.x + b) % p;
}

// The CM curve y^2 = x^3 + a0*x + b0 for each class-number-one discriminant.
struct CmCurve {
  uint8_t D;
  int64_t a0;
  int64_t b0;
};

inline constexpr CmCurve kCmCurves[] = {
    {1, 1, 0},          {2, -30, 56},          {3, 0, 1},
    {7, -35, 98},       {11, -264, 1694},      {19, -152, 722},
    {43, -3440, 77658}, {67, -29480, 1948226}, {163, -8697680, 9873093538}};

inline CmCurve CmCurveFor(uint8_t D) {
  for (const CmCurve& c : kCmCurves) {
    if (c.D == D) return c;
  }
  return {};
}

// The coefficients of the twist by c: D = 1: y^2 = x^3 + c*a0*x; D = 3: y^2 = x^3 + c*b0;
// otherwise c^2*a0 and c^3*b0.
inline void CmTwist(uint64_t p, uint8_t D, uint64_t c, uint64_t& a, uint64_t& b) {
  const CmCurve cm = CmCurveFor(D);
  const uint64_t a0 = Reduce(cm.a0, p);
  const uint64_t b0 = Reduce(cm.b0, p);
  c %= p;
  a = c * c % p * a0 % p;
  b = c * c % p * c % p * b0 % p;
  if (D == 1) a = c * a0 % p;
  if (D == 3) b = c * b0 % p;
}

// A generator of GF(p)*, found by testing the prime factors of p - 1.
inline uint64_t PrimitiveRoot(uint64_t p) {
  std::vector<uint64_t> factors;
  uint64_t rest = p - 1;
  for (uint64_t q = 2; q * q <= rest; ++q) {
    if (rest % q == 0) factors.push_back(q);
    while (rest % q == 0) rest /= q;
  }
  if (rest > 1) factors.push_back(rest);
  for (uint64_t g = 2;; ++g) {
    bool generator = true;
    for (uint64_t q : factors) generator = generator && ModPow(g, (p - 1) / q, p) != 1;
    if (generator) return g;
  }
}

// How many twists the CM curve for D has: classes of the twist factor modulo fourth powers
// for D = 1, sixth powers for D = 3, squares otherwise.
inline int TwistClassCount(uint8_t D) {
  return D == 1 ? 4 : (D == 3 ? 6 : 2);
}

// The group orders of all twists of the CM curve for D, ascending: one curve per class of
// the twist factor modulo squares (fourth powers for D = 1, sixth powers for D = 3).
inline std::vector<uint64_t> CmTwistOrders(uint64_t p, uint8_t D) {
  const ResidueTable residues(p);
  const uint64_t g = PrimitiveRoot(p);
  const int classes = TwistClassCount(D);
  std::vector<uint64_t> orders;
  uint64_t c = 1;
  for (int i = 0; i < classes; ++i, c = c * g % p) {
    uint64_t a = 0;
    uint64_t b = 0;
    CmTwist(p, D, c, a, b);
    orders.push_back(CountPoints(residues, a, b));
  }
  std::sort(orders.begin(), orders.end());
  return orders;
}

// The first discriminant of p's table (by p mod 8) for which -D is a square mod p, or 0.
inline uint8_t FirstUsableDiscriminant(uint64_t p) {
  static constexpr uint8_t kAll[] = {1, 2, 3, 7, 11, 19, 43, 67, 163};
  for (uint8_t D : kAll) {
    if (D == 1 && p % 4 != 1) continue;
    if (D == 2 && p % 8 != 1 && p % 8 != 3) continue;
    if (Legendre(p - D % p, p) == 1) return D;
  }
  return 0;
}

}  // namespace velmorax::testing
