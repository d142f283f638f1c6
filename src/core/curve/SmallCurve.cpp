// Small curves for drawing: a CM curve over a prime of 5 to 12 bits whose base point has the
// largest prime order the group offers, and every point of such a curve listed by machine
// arithmetic (a field below 2^12 fits a word many times over).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CurveValues.h"
#include "velmorax/BigInt.h"
#include "velmorax/CurveShape.h"
#include "velmorax/EcCurve.h"

namespace velmorax {

namespace {

bool IsWordPrime(uint32_t n) {
  if (n < 2) return false;
  for (uint32_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

uint32_t LargestPrimeFactor(uint32_t n) {
  uint32_t largest = 1;
  for (uint32_t d = 2; d * d <= n; ++d) {
    while (n % d == 0) {
      largest = d;
      n /= d;
    }
  }
  return n > 1 ? n : largest;
}

uint32_t WordOf(const TBigInt& a) {
  std::string text;
  BigToDecimalString(a, text);
  return static_cast<uint32_t>(std::stoul(text));
}

uint64_t PowMod(uint64_t base, uint64_t exponent, uint64_t p) {
  uint64_t result = 1;
  base %= p;
  for (; exponent != 0; exponent >>= 1) {
    if (exponent & 1u) result = result * base % p;
    base = base * base % p;
  }
  return result;
}

// The curve for p's first usable discriminant whose group order has a prime factor n >= 3
// that a twist's point reaches; its order is then counted to rule out a wrong twist, which a
// field this small does not exclude.
bool TrySmallPrime(uint32_t p, TShapedCurve& curve) {
  const TBigInt bigP = curve::Small(p);
  uint8_t D = 0;
  TOrderList list;
  bool ok = false;
  FindCmOrders(bigP, D, list, ok);
  if (!ok) return false;
  const TBigInt* candidates[] = {&list.Order1, &list.Order2, &list.Order3,
                                 &list.Order4, &list.Order5, &list.Order6};
  const int count = D == 1 ? 4 : (D == 3 ? 6 : 2);
  for (int i = 0; i < count; ++i) {
    const uint32_t order = WordOf(*candidates[i]);
    const uint32_t n = LargestPrimeFactor(order);
    if (n < 3) continue;
    TBigInt a, b, h = curve::Small(order / n), bigN = curve::Small(n);
    TECPoint G;
    CmCurveCoefficients(D, a, b);
    BuildCurveForOrder(bigP, h, bigN, D, a, b, G);
    if (G.Infinity) continue;
    bool singular = true;
    IsSingularCurve(bigP, a, b, singular);
    if (singular) continue;
    std::vector<TSmallPoint> points;
    bool listed = false;
    ListSmallCurvePoints(p, WordOf(a), WordOf(b), points, listed);
    if (!listed || points.size() + 1 != order) continue;
    curve = TShapedCurve{
        bigP, std::move(a), std::move(b), std::move(h), std::move(bigN), std::move(G), D, wkNone};
    return true;
  }
  return false;
}

}  // namespace

void GenerateSmallCurve(uint32_t bits, uint32_t start, TShapedCurve& curve) {
  if (bits < 5 || bits > 12) return;
  const uint32_t low = 1u << (bits - 1);
  const uint32_t span = low;
  const uint32_t first = low + start % span;
  for (uint32_t step = 0; step < span; ++step) {
    const uint32_t p = low + (first - low + step) % span;
    if (IsWordPrime(p) && TrySmallPrime(p, curve)) return;
  }
}

void ListSmallCurvePoints(uint32_t p, uint32_t a, uint32_t b, std::vector<TSmallPoint>& points,
                          bool& ok) {
  points.clear();
  ok = p >= 3 && p <= kSmallCurveMaxPrime && IsWordPrime(p);
  if (!ok) return;
  // roots[v] lists the square roots of v, ascending.
  std::vector<std::vector<uint32_t>> roots(p);
  for (uint32_t y = 0; y < p; ++y) roots[uint64_t{y} * y % p].push_back(y);
  for (uint32_t x = 0; x < p; ++x) {
    const uint64_t f = (uint64_t{x} * x % p * x + uint64_t{a % p} * x + b % p) % p;
    for (const uint32_t y : roots[f]) points.push_back(TSmallPoint{x, y});
  }
}

void ListSmallMultiples(uint32_t p, uint32_t a, const TSmallPoint& G,
                        std::vector<TSmallPoint>& multiples) {
  multiples.clear();
  const uint64_t m = p;
  // P + G for P = kG; the loop ends at O, which the chord through P and G = -P reaches.
  TSmallPoint P = G;
  bool infinity = false;
  while (!infinity) {
    multiples.push_back(P);
    uint64_t slope = 0;
    if (P.X == G.X) {
      if ((uint64_t{P.Y} + G.Y) % m == 0) {
        infinity = true;
        continue;
      }
      slope = (3 * uint64_t{P.X} % m * P.X + a) % m * PowMod(2 * uint64_t{P.Y} % m, m - 2, m) % m;
    } else {
      slope = (uint64_t{G.Y} + m - P.Y) % m * PowMod((uint64_t{G.X} + m - P.X) % m, m - 2, m) % m;
    }
    const uint64_t x = (slope * slope % m + 2 * m - P.X - G.X) % m;
    const uint64_t y = (slope * ((uint64_t{P.X} + m - x) % m) % m + m - P.Y) % m;
    P = TSmallPoint{static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  }
}

}  // namespace velmorax
