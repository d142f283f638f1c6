// The CM search of the core, rewritten on mpz_t for the side-by-side benchmark. Every step
// mirrors the core's so that the timings compare the number engines, not the algorithms;
// hot loops (powers, point steps) work on preallocated mpz_t values.
#include "GmpCmSearch.h"

#include <gmp.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace velmorax::bench {
namespace {

// Builds a sieve of Eratosthenes over 0..9999 once, on the first call, and keeps only the odd
// primes, 3 through 9973. That makes 1228 entries, and MillerRabin draws its bases from the first
// 1227 of them.
const std::vector<unsigned long>& OddPrimesBelowTenThousand() {
  static const std::vector<unsigned long> primes = [] {
    std::vector<bool> composite(10000, false);
    std::vector<unsigned long> list;
    for (unsigned long i = 2; i < 10000; ++i) {
      if (composite[i]) continue;
      if (i > 2) list.push_back(i);
      for (unsigned long k = i * i; k < 10000; k += i) composite[k] = true;
    }
    return list;
  }();
  return primes;
}

// Runs of consecutive table primes whose product fits an unsigned long, for one remainder
// per run.
struct PrimeRun {
  // The run covers primes[first, end), with end exclusive, and product is the product of exactly
  // those primes.
  unsigned long product;
  std::size_t first, end;
};

// Groups the table greedily from the front. The test product <= ~0ul / prime extends a run only
// while the next multiplication cannot overflow, so every run holds at least one prime and the
// runs tile the whole table.
const std::vector<PrimeRun>& PrimeRuns() {
  static const std::vector<PrimeRun> runs = [] {
    const auto& primes = OddPrimesBelowTenThousand();
    std::vector<PrimeRun> list;
    std::size_t i = 0;
    while (i < primes.size()) {
      PrimeRun run{1, i, i};
      while (run.end < primes.size() && run.product <= ~0ul / primes[run.end]) {
        run.product *= primes[run.end++];
      }
      list.push_back(run);
      i = run.end;
    }
    return list;
  }();
  return runs;
}

// Seeded with a fixed value, so a run of the program draws the same bases. The source is shared by
// every MillerRabin call, so the bases one call gets depend on how many draws came before it.
std::mt19937& BaseSource() {
  static std::mt19937 source(12345);
  return source;
}

// Rejects even n and any n with a table prime factor. It takes one multiprecision remainder per
// run and then only word-sized remainders. An n equal to a table prime is also rejected; NextPrime
// never tests such values because it starts above 10005.
bool TrialDivision(const mpz_class& n) {
  if (mpz_even_p(n.get_mpz_t())) return false;
  const auto& primes = OddPrimesBelowTenThousand();
  for (const PrimeRun& run : PrimeRuns()) {
    const unsigned long rest = mpz_fdiv_ui(n.get_mpz_t(), run.product);
    for (std::size_t i = run.first; i < run.end; ++i) {
      if (rest % primes[i] == 0) return false;
    }
  }
  return true;
}

// count strong probable-prime rounds with bases drawn from the first 1227 table primes.
bool MillerRabin(const mpz_class& n, uint32_t count) {
  if (n < 3 || mpz_even_p(n.get_mpz_t())) return false;
  // Writes n - 1 = d * 2^s with d odd. For n = 13: 12 = 3 * 2^2, so s = 2 and d = 3.
  mpz_class nMinusOne = n - 1;
  mpz_class d = nMinusOne;
  const mp_bitcnt_t s = mpz_scan1(d.get_mpz_t(), 0);
  mpz_tdiv_q_2exp(d.get_mpz_t(), d.get_mpz_t(), s);
  const auto& primes = OddPrimesBelowTenThousand();
  std::uniform_int_distribution<std::size_t> pick(0, 1226);
  mpz_class base, y;
  for (uint32_t round = 0; round < count; ++round) {
    base = primes[pick(BaseSource())];
    // A base equal to n still uses up its round but tests nothing.
    if (base == n) continue;
    mpz_powm(y.get_mpz_t(), base.get_mpz_t(), d.get_mpz_t(), n.get_mpz_t());
    if (y == 1 || y == nMinusOne) continue;
    bool passed = false;
    // Squares at most s - 1 times. Reaching n - 1 passes the round. Reaching 1 first exposes a
    // square root of 1 other than ±1, so n is composite.
    for (mp_bitcnt_t i = 1; i < s && !passed; ++i) {
      mpz_mul(y.get_mpz_t(), y.get_mpz_t(), y.get_mpz_t());
      mpz_mod(y.get_mpz_t(), y.get_mpz_t(), n.get_mpz_t());
      if (y == nMinusOne) passed = true;
      if (y == 1) return false;
    }
    if (!passed) return false;
  }
  return true;
}

void NextPrime(mpz_class& n, uint32_t count) {
  // Clamps n to 10005 and forces it odd, then steps by 2 before the first test. The result is
  // therefore strictly above the start; from 10005 the first candidate is 10007. The cheap trial
  // division runs before any Miller-Rabin round.
  if (n < 10005) n = 10005;
  mpz_setbit(n.get_mpz_t(), 0);
  do {
    n += 2;
  } while (!(TrialDivision(n) && MillerRabin(n, count)));
}

// Rounds for the final primality confirmation fall as the start grows, from 37 below 160 bits to 4
// from 460 bits up.
uint32_t PrimeRoundsForStartBits(std::size_t bits) {
  if (bits < 160) return 37;
  if (bits < 200) return 29;
  if (bits < 260) return 19;
  if (bits < 300) return 13;
  if (bits < 460) return 7;
  return 4;
}

// Tonelli with the smallest non-residue, as the core's BigSqrtMod (the same root).
mpz_class SqrtMod(const mpz_class& a, const mpz_class& p) {
  mpz_class residue;
  mpz_mod(residue.get_mpz_t(), a.get_mpz_t(), p.get_mpz_t());
  if (residue == 0) return 0;
  // Writes p - 1 = q * 2^s with q odd.
  mpz_class q = p - 1;
  const mp_bitcnt_t s = mpz_scan1(q.get_mpz_t(), 0);
  mpz_tdiv_q_2exp(q.get_mpz_t(), q.get_mpz_t(), s);
  mpz_class c, aInverse;
  // When s is 1 (p = 3 mod 4), no non-residue is needed. The loop below is skipped, and x =
  // a^((q+1)/2) = a^((p+1)/4). For p = 7 and a = 2: x = 2^2 = 4, and 4^2 = 16 = 2 mod 7.
  if (s >= 2) {
    mpz_class z = 2;
    while (mpz_jacobi(z.get_mpz_t(), p.get_mpz_t()) != -1) ++z;
    mpz_powm(c.get_mpz_t(), z.get_mpz_t(), q.get_mpz_t(), p.get_mpz_t());
    mpz_invert(aInverse.get_mpz_t(), residue.get_mpz_t(), p.get_mpz_t());
  }
  mpz_class half = (q + 1) / 2;
  mpz_class x, b;
  mpz_powm(x.get_mpz_t(), residue.get_mpz_t(), half.get_mpz_t(), p.get_mpz_t());
  // Each pass raises x^2 / a to 2^(s-2-i). When the result is not 1, x is multiplied by the
  // current c, and c is then squared for the next pass.
  for (mp_bitcnt_t i = 0; i + 2 <= s; ++i) {
    b = x * x % p * aInverse % p;
    for (mp_bitcnt_t k = 0; k + i + 2 < s; ++k) b = b * b % p;
    if (b != 1) x = x * c % p;
    if (i + 2 < s) c = c * c % p;
  }
  return x;
}

// Indexed by (p mod 8 - 1) / 2. Each row holds its count of discriminants first, then the
// discriminants to try in order, with zeros as padding.
constexpr std::array<std::array<uint8_t, 10>, 4> kDiscriminants = {{
    {9, 1, 2, 3, 7, 11, 19, 43, 67, 163},
    {8, 2, 3, 7, 11, 19, 43, 67, 163, 0},
    {8, 1, 3, 7, 11, 19, 43, 67, 163, 0},
    {7, 3, 7, 11, 19, 43, 67, 163, 0, 0},
}};

bool SolveNormEquation(unsigned D, const mpz_class& p, mpz_class& u, mpz_class& v) {
  // p - D is -D mod p, so the Jacobi test rejects p when -D has no square root.
  const mpz_class pMinusD = p - D;
  if (mpz_jacobi(pMinusD.get_mpz_t(), p.get_mpz_t()) != 1) return false;
  mpz_class x = SqrtMod(pMinusD, p);
  mpz_class numerator = x * x + D, C, remainder;
  // C = (x^2 + D) / p must divide exactly, otherwise there is no solution for this D.
  mpz_fdiv_qr(C.get_mpz_t(), remainder.get_mpz_t(), numerator.get_mpz_t(), p.get_mpz_t());
  if (remainder != 0) return false;
  mpz_class A = p, b = 1, c = 0, B, delta, t;
  // Reduces the form with coefficients A, 2x and C, starting from A = p, until |B| <= |A| <= |C|.
  // The entries b and c of the substitution are carried along, and their final values give u and
  // v.
  for (;;) {
    B = 2 * x;
    if (abs(B) <= abs(A) && abs(A) <= abs(C)) break;
    t = B + C;
    mpz_class twiceC = 2 * C;
    mpz_fdiv_q(delta.get_mpz_t(), t.get_mpz_t(), twiceC.get_mpz_t());
    mpz_class newB = delta * b + c;
    c = -b;
    b = newB;
    mpz_class deltaC = delta * C;
    mpz_class newX = deltaC - x;
    mpz_class newC = A - delta * B + delta * deltaC;
    A = C;
    C = newC;
    x = newX;
  }
  if (D == 11 && abs(A) == 3) {
    mpz_class oldB = b;
    b = c;
    c = -oldB;
    x = -x;
    std::swap(A, C);
  }
  bool ok = false;
  // For D of 1 or 3 both b and c are returned. Other discriminants succeed only when |A| ends at 1
  // or 4. The |A| == 4 case overrides u.
  if (D == 1 || D == 3) {
    u = 2 * b;
    v = 2 * c;
    ok = true;
  } else if (abs(A) == 1) {
    u = 2 * b;
    ok = true;
  }
  if (abs(A) == 4) {
    u = 4 * b + x * c;
    ok = true;
  }
  return ok;
}

// The candidate orders of the first usable discriminant; empty when none serves.
std::vector<mpz_class> CmOrders(const mpz_class& p, unsigned& D) {
  // Tries the row's discriminants in order, stops at the first that solves, and reports it through
  // D. The candidates are p + 1 ± u, which gives 2 orders, with ±v added for D = 1 (4 orders) and
  // the six mixed combinations for D = 3.
  const auto& table = kDiscriminants[(mpz_fdiv_ui(p.get_mpz_t(), 8) - 1) / 2];
  mpz_class u, v;
  bool solved = false;
  for (unsigned i = 1; i <= table[0] && !solved; ++i) {
    D = table[i];
    solved = SolveNormEquation(D, p, u, v);
  }
  if (!solved) return {};
  u = abs(u);
  v = abs(v);
  const mpz_class q = p + 1;
  if (D == 1) return {q + u, q - u, q + v, q - v};
  if (D == 3) {
    const mpz_class hu = u / 2, tv = (v / 2) * 3;
    return {q + u, q - u, q + hu + tv, q - hu - tv, q + hu - tv, q - hu + tv};
  }
  return {q + u, q - u};
}

bool ScreenOrder(const mpz_class& order, int32_t minOrderBits, mpz_class& h, mpz_class& n) {
  // Strips all factors 2, then every table prime completely. It returns false as soon as the
  // remaining part drops below minOrderBits bits. For an order of 24 * n with n a large prime,
  // rest ends as n and h as 24.
  mpz_class rest = abs(order);
  const auto shortOfMinimum = [&rest, minOrderBits] {
    return static_cast<int64_t>(mpz_sizeinbase(rest.get_mpz_t(), 2)) < minOrderBits;
  };
  if (rest == 0) return false;
  mpz_tdiv_q_2exp(rest.get_mpz_t(), rest.get_mpz_t(), mpz_scan1(rest.get_mpz_t(), 0));
  if (shortOfMinimum()) return false;
  const auto& primes = OddPrimesBelowTenThousand();
  mpz_class factor;
  for (const PrimeRun& run : PrimeRuns()) {
    const unsigned long remainder = mpz_fdiv_ui(rest.get_mpz_t(), run.product);
    for (std::size_t i = run.first; i < run.end; ++i) {
      if (remainder % primes[i] != 0) continue;
      factor = primes[i];
      mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), factor.get_mpz_t());
      if (shortOfMinimum()) return false;
    }
  }
  // The remaining part must be more than 1 and pass 4 rounds. The cofactor h absorbs everything
  // that was stripped.
  if (rest == 1 || !MillerRabin(rest, 4)) return false;
  h = order / rest;
  n = rest;
  return true;
}

// Jacobian double-and-add on preallocated values, with the core's formulas.
class JacobianMultiplier {
 public:
  // Stores references to p and a, not copies, so both must outlive the multiplier.
  explicit JacobianMultiplier(const mpz_class& p, const mpz_class& a) : p_(p), a_(a) {}

  // (x, y) := k*(px, py) for k >= 2; false for the point at infinity.
  bool Multiply(const mpz_class& px, const mpz_class& py, const mpz_class& k, mpz_class& x,
                mpz_class& y) {
    // Left-to-right double-and-add. The base stays affine in x2_, y2_, and the sum is kept in
    // Jacobian X_, Y_, Z_. For k = 5 (binary 101): add P, double to 2P, double to 4P, add to 5P.
    infinity_ = true;
    const std::size_t bits = mpz_sizeinbase(k.get_mpz_t(), 2);
    mpz_mod(x2_.get_mpz_t(), px.get_mpz_t(), p_.get_mpz_t());
    mpz_mod(y2_.get_mpz_t(), py.get_mpz_t(), p_.get_mpz_t());
    for (std::size_t i = bits; i-- > 0;) {
      if (mpz_tstbit(k.get_mpz_t(), i)) AddAffine();
      if (i > 0) Double();
    }
    if (infinity_) return false;
    // Converts back to affine coordinates as x = X / Z^2 and y = Y / Z^3.
    mpz_invert(t_.get_mpz_t(), Z_.get_mpz_t(), p_.get_mpz_t());
    Mul(u_, t_, t_);
    Mul(x, X_, u_);
    Mul(u_, u_, t_);
    Mul(y, Y_, u_);
    return true;
  }

 private:
  void Mul(mpz_class& r, const mpz_class& x, const mpz_class& y) {
    mpz_mul(r.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
    mpz_mod(r.get_mpz_t(), r.get_mpz_t(), p_.get_mpz_t());
  }
  void Reduce(mpz_class& r) { mpz_mod(r.get_mpz_t(), r.get_mpz_t(), p_.get_mpz_t()); }

  void Double() {
    if (infinity_) return;
    // A point with y = 0 doubles to infinity.
    if (Y_ == 0) {
      infinity_ = true;
      return;
    }
    Mul(xx_, X_, X_);
    Mul(yy_, Y_, Y_);
    Mul(t_, X_, yy_);
    s_ = 4 * t_;
    Reduce(s_);
    Mul(t_, Z_, Z_);
    Mul(t_, t_, t_);
    Mul(m_, t_, a_);
    m_ += 3 * xx_;
    Reduce(m_);
    Mul(t_, m_, m_);
    t_ -= 2 * s_;
    Reduce(t_);  // x3
    // Z3 = 2YZ must use the old Y, so it is computed before Y_ is overwritten. X3 waits in t_
    // until the final swap because Y3 still needs the old X through s_.
    Mul(Z_, Y_, Z_);
    Z_ *= 2;
    Reduce(Z_);
    s_ -= t_;
    Mul(u_, m_, s_);
    Mul(yy_, yy_, yy_);
    Y_ = u_ - 8 * yy_;
    Reduce(Y_);
    std::swap(X_, t_);
  }

  // A mixed addition in which the added point has Z = 1. Equal x with equal y means the same
  // point, so it doubles. Equal x with opposite y gives infinity.
  void AddAffine() {
    if (infinity_) {
      X_ = x2_;
      Y_ = y2_;
      Z_ = 1;
      infinity_ = false;
      return;
    }
    Mul(zz_, Z_, Z_);
    Mul(u_, x2_, zz_);
    Mul(t_, Z_, zz_);
    Mul(s_, y2_, t_);
    h_ = u_ - X_;
    // mpz_mod leaves a non-negative result, so every difference is brought back into [0, p).
    Reduce(h_);
    r_ = s_ - Y_;
    Reduce(r_);
    if (h_ == 0) {
      if (r_ == 0) {
        Double();
      } else {
        infinity_ = true;
      }
      return;
    }
    Mul(hh_, h_, h_);
    Mul(hhh_, h_, hh_);
    Mul(v_, X_, hh_);
    Mul(t_, r_, r_);
    t_ -= hhh_ + 2 * v_;
    Reduce(t_);  // x3
    v_ -= t_;
    Mul(u_, r_, v_);
    Mul(s_, Y_, hhh_);
    Y_ = u_ - s_;
    Reduce(Y_);
    Mul(Z_, Z_, h_);
    std::swap(X_, t_);
  }

  const mpz_class& p_;
  const mpz_class& a_;
  // While this is true, the values in X_, Y_ and Z_ carry no meaning.
  bool infinity_ = true;
  // Scratch values live in the object so that repeated calls reuse their storage.
  mpz_class X_, Y_, Z_, x2_, y2_, xx_, yy_, zz_, s_, m_, t_, u_, v_, h_, r_, hh_, hhh_;
};

// The point search of EcFindPoint: x steps up from its value until x^3 + a*x + b is a
// nonzero square.
void FindPoint(const mpz_class& p, const mpz_class& a, const mpz_class& b, mpz_class& x,
               mpz_class& y) {
  mpz_class f;
  do {
    // Increments x before testing, so the x passed in is never tried itself. A Jacobi symbol of 1
    // also excludes f = 0.
    ++x;
    f = (a * x % p + x * x % p * x % p) % p;
    f = (f + b) % p;
  } while (mpz_jacobi(f.get_mpz_t(), p.get_mpz_t()) != 1);
  y = SqrtMod(f, p);
}

bool BuildCurveForOrder(const mpz_class& p, const mpz_class& h, const mpz_class& n, unsigned D,
                        GmpCmCurve& curve) {
  // Base coefficients a0 and b0 for each discriminant D. Each c gives the twist a = c^2*a0, b =
  // c^3*b0. For D = 1 only a = c*a0 is scaled, and for D = 3 only b = c*b0.
  static const std::array<std::array<long, 3>, 9> kCmCurves = {{{1, 1, 0},
                                                                {2, -30, 56},
                                                                {3, 0, 1},
                                                                {7, -35, 98},
                                                                {11, -264, 1694},
                                                                {19, -152, 722},
                                                                {43, -3440, 77658},
                                                                {67, -29480, 1948226},
                                                                {163, -8697680, 9873093538}}};
  mpz_class a0, b0;
  for (const auto& entry : kCmCurves) {
    if (entry[0] == static_cast<long>(D)) {
      a0 = entry[1];
      b0 = entry[2];
    }
  }
  mpz_class a, b, s, qx, qy, gx, gy, cx, cy;
  for (mpz_class c = 1; c < p; ++c) {
    if (D == 1) {
      mpz_fdiv_r(a.get_mpz_t(), mpz_class(a0 * c).get_mpz_t(), p.get_mpz_t());
      b = 0;
    } else if (D == 3) {
      a = 0;
      mpz_fdiv_r(b.get_mpz_t(), mpz_class(b0 * c).get_mpz_t(), p.get_mpz_t());
    } else {
      s = c * c % p;
      mpz_fdiv_r(a.get_mpz_t(), mpz_class(s * a0).get_mpz_t(), p.get_mpz_t());
      mpz_fdiv_r(b.get_mpz_t(), mpz_class(s * b0).get_mpz_t(), p.get_mpz_t());
      b = b * c % p;
    }
    JacobianMultiplier multiplier(p, a);
    // qx carries over between tries, so each retry looks for a point at a larger x.
    qx = 1;
    bool found = false;
    while (!found) {
      FindPoint(p, a, b, qx, qy);
      if (h == 1) {
        gx = qx;
        gy = qy;
        found = true;
      } else {
        // A point that h sends to infinity is discarded, and the next x is tried.
        found = multiplier.Multiply(qx, qy, h, gx, gy);
      }
    }
    // The twist is accepted only when n*G is the point at infinity. Otherwise the next c is tried.
    if (!multiplier.Multiply(gx, gy, n, cx, cy)) {
      curve.a = a;
      curve.b = b;
      curve.gx = gx % p;
      curve.gy = gy;
      curve.infinity = false;
      return true;
    }
  }
  return false;
}

}  // namespace

void GmpGenerateCmCurve(const mpz_class& start, int32_t minOrderBits, GmpCmCurve& curve) {
  // A negative start is treated as 0. The rounds are fixed by the bit size of the start, taken
  // before the start is raised.
  mpz_class candidate = start < 0 ? mpz_class(0) : start;
  const uint32_t rounds = PrimeRoundsForStartBits(mpz_sizeinbase(candidate.get_mpz_t(), 2));
  // Raises the start to 2^(m-1) - sqrt(2^(m+1)). By the Hasse bound the order can then reach m
  // bits. For m = 60 the start becomes 2^59 - 1518500249.
  if (minOrderBits > 2) {
    mpz_class bound = 1, root = 1;
    bound <<= minOrderBits - 1;
    root <<= minOrderBits + 1;
    root = sqrt(root);
    if (candidate < bound - root) candidate = bound - root;
  }
  for (;;) {
    // One round is enough to screen a candidate cheaply. The full rounds run only after an order
    // passes.
    NextPrime(candidate, 1);
    unsigned D = 0;
    const std::vector<mpz_class> orders = CmOrders(candidate, D);
    mpz_class h, n;
    bool screened = false;
    for (const mpz_class& order : orders) {
      if ((screened = ScreenOrder(order, minOrderBits, h, n))) break;
    }
    if (!screened || !MillerRabin(candidate, rounds)) continue;
    // If no twist succeeds, the loop continues from this prime, and NextPrime moves past it.
    if (BuildCurveForOrder(candidate, h, n, D, curve)) {
      curve.p = candidate;
      curve.h = h;
      curve.n = n;
      return;
    }
  }
}

}  // namespace velmorax::bench
