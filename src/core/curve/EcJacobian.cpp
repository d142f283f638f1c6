// Jacobian coordinates (x = X/Z^2, y = Y/Z^3) for scalar multiples: each step is a few
// products in one field context instead of an extended Euclid, and the affine point is
// recovered once. Scalars are recoded as width-w NAFs (odd digits below 2^(w-1) in
// magnitude, at least w - 1 zeros between nonzero ones) over a table of odd multiples. For a
// prime p the group law makes the result the affine double-and-add point; a modulus that is
// not prime shows as a Z that becomes zero or has no inverse.
#include "EcJacobian.h"

#include <cstdint>
#include <vector>

#include "CurveField.h"
#include "CurveValues.h"
#include "WordConversion.h"
#include "velmorax/BigInt.h"

namespace velmorax::jacobian {
namespace {

using curve::FieldElement;
using curve::PrimeField;
using field::Word;

// W = a*Z^4 is kept from one doubling to the next (modified Jacobian coordinates), so a run of
// doublings does not square Z twice each time; an addition drops it.
struct TJacobianPoint {
  FieldElement X, Y, Z, W;
  bool Infinity = true;
  bool HasW = false;
};

// The largest table: 2^(kMaxWindow - 2) odd multiples.
constexpr uint32_t kMaxWindow = 6;
constexpr uint32_t kMaxTable = 1u << (kMaxWindow - 2);

class PointArithmetic {
 public:
  explicit PointArithmetic(const PrimeField& F) : F_(F), aIsZero_(F.IsZero(F.A())) {}

  // Set when a Z became zero outside the exceptional cases, which only a modulus that is not
  // prime allows.
  bool Degenerate() const { return degenerate_; }

  void Double(TJacobianPoint& P) {
    if (P.Infinity) return;
    if (F_.IsZero(P.Y)) {
      P.Infinity = true;
      return;
    }
    FieldElement xx, yy, yyyy, s, m, t;
    F_.Square(P.X, xx);
    F_.Square(P.Y, yy);
    F_.Square(yy, yyyy);
    F_.Multiply(P.X, yy, t);
    F_.Add(t, t, s);
    F_.Add(s, s, s);  // s = 4*X*Y^2
    F_.Add(xx, xx, m);
    F_.Add(m, xx, m);  // 3*X^2
    if (!aIsZero_) {
      if (!P.HasW) {
        F_.Square(P.Z, t);
        F_.Square(t, t);
        F_.Multiply(t, F_.A(), P.W);  // a*Z^4
      }
      F_.Add(m, P.W, m);
    }
    F_.Multiply(P.Y, P.Z, P.Z);
    F_.Add(P.Z, P.Z, P.Z);  // Z3 = 2*Y*Z, before Y changes
    F_.Square(m, P.X);
    F_.Subtract(P.X, s, P.X);
    F_.Subtract(P.X, s, P.X);  // X3 = m^2 - 2s
    F_.Subtract(s, P.X, t);
    F_.Multiply(m, t, P.Y);
    F_.Add(yyyy, yyyy, t);
    F_.Add(t, t, t);
    F_.Add(t, t, t);  // 8*Y^4
    F_.Subtract(P.Y, t, P.Y);
    if (!aIsZero_) {
      F_.Add(t, t, t);
      F_.Multiply(t, P.W, P.W);  // a*Z3^4 = 16*Y^4 * a*Z^4
      P.HasW = true;
    }
    if (F_.IsZero(P.Z)) degenerate_ = true;
  }

  // P := P + Q, Q's Y negated when negate is set. (A table entry can be O: 3P for P of
  // order 3.)
  void Add(TJacobianPoint& P, const TJacobianPoint& Q, bool negate) {
    if (Q.Infinity) return;
    if (P.Infinity) {
      P = Q;
      if (negate) F_.Negate(P.Y, P.Y);
      return;
    }
    FieldElement z1z1, z2z2, u1, u2, s1, s2, h, r, t;
    F_.Square(P.Z, z1z1);
    F_.Square(Q.Z, z2z2);
    F_.Multiply(P.X, z2z2, u1);
    F_.Multiply(Q.X, z1z1, u2);
    F_.Multiply(Q.Z, z2z2, t);
    F_.Multiply(P.Y, t, s1);
    F_.Multiply(P.Z, z1z1, t);
    F_.Multiply(Q.Y, t, s2);
    if (negate) F_.Negate(s2, s2);
    F_.Subtract(u2, u1, h);
    F_.Subtract(s2, s1, r);
    if (F_.IsZero(h)) {
      // Equal x: the same point doubles, its negative (or any other y) gives O.
      if (F_.IsZero(r)) {
        Double(P);
      } else {
        P.Infinity = true;
      }
      return;
    }
    FieldElement hh, hhh, v;
    F_.Square(h, hh);
    F_.Multiply(h, hh, hhh);
    F_.Multiply(u1, hh, v);
    F_.Multiply(P.Z, Q.Z, t);
    F_.Multiply(t, h, P.Z);
    F_.Square(r, P.X);
    F_.Subtract(P.X, hhh, P.X);
    F_.Subtract(P.X, v, P.X);
    F_.Subtract(P.X, v, P.X);  // X3 = r^2 - h^3 - 2v
    F_.Subtract(v, P.X, t);
    F_.Multiply(r, t, P.Y);
    F_.Multiply(s1, hhh, t);
    F_.Subtract(P.Y, t, P.Y);  // Y3 = r*(v - X3) - s1*h^3
    P.HasW = false;
    if (F_.IsZero(P.Z)) degenerate_ = true;
  }

  // table[i] := (2i + 1) * P for i < count, from the affine P.
  void OddMultiples(const TECPoint& P, uint32_t count, TJacobianPoint* table) {
    F_.FromInteger(P.X, table[0].X);
    F_.FromInteger(P.Y, table[0].Y);
    table[0].Z = F_.One();
    table[0].Infinity = false;
    if (count == 1) return;
    TJacobianPoint twice = table[0];
    Double(twice);
    for (uint32_t i = 1; i < count; ++i) {
      table[i] = table[i - 1];
      if (twice.Infinity) {
        // 2P = O: P has order 2, so every odd multiple is P.
        continue;
      }
      Add(table[i], twice, false);
    }
  }

  // The affine point of P; false when its Z has no inverse.
  bool ToAffine(const TJacobianPoint& P, TECPoint& R) {
    if (P.Infinity) {
      curve::SetInfinity(R);
      return true;
    }
    FieldElement zInverse, zi2, zi3, x, y;
    if (!F_.Invert(P.Z, zInverse)) return false;
    F_.Square(zInverse, zi2);
    F_.Multiply(zi2, zInverse, zi3);
    F_.Multiply(P.X, zi2, x);
    F_.Multiply(P.Y, zi3, y);
    F_.ToInteger(x, R.X);
    F_.ToInteger(y, R.Y);
    R.Infinity = false;
    return true;
  }

 private:
  const PrimeField& F_;
  bool aIsZero_;
  bool degenerate_ = false;
};

uint32_t WindowFor(uint32_t bits) {
  if (bits <= 8) return 2;
  if (bits <= 40) return 3;
  if (bits <= 120) return 4;
  if (bits <= 600) return 5;
  return kMaxWindow;
}

// digits := the width-w NAF of |k|, least significant first, one entry per bit position up
// to one above the bit length; returns the number of positions.
uint32_t WidthNaf(const TBigInt& k, uint32_t w, std::vector<int8_t>& digits) {
  const uint32_t n = field::WordCount(k) + 1;  // room for the carry of a negative digit
  std::vector<Word> words(n);
  field::WordsFromBig(k, words.data(), n);
  const uint32_t bits = 64 * n;
  digits.assign(bits, 0);
  const Word mask = (Word{1} << w) - 1;
  const int64_t half = int64_t{1} << (w - 1);
  uint32_t used = 0;
  for (uint32_t i = 0; i < bits; ++i) {
    // words holds (k - the digits so far) / 2^i.
    if ((words[0] & 1u) != 0) {
      int64_t d = static_cast<int64_t>(words[0] & mask);
      if (d >= half) d -= int64_t{1} << w;
      digits[i] = static_cast<int8_t>(d);
      used = i + 1;
      if (d > 0) {
        words[0] -= static_cast<Word>(d);  // the low w bits are d: no borrow
      } else {
        Word carry = static_cast<Word>(-d);
        for (uint32_t j = 0; j < n && carry != 0; ++j) {
          words[j] += carry;
          carry = words[j] < carry ? 1 : 0;
        }
      }
    }
    for (uint32_t j = 0; j + 1 < n; ++j) words[j] = (words[j] >> 1) | (words[j + 1] << 63);
    words[n - 1] >>= 1;
  }
  return used;
}

// The scalar's recoding and its point's table of odd multiples.
struct TScalarTerm {
  std::vector<int8_t> Digits;
  uint32_t Length = 0;
  TJacobianPoint Table[kMaxTable];
};

void PrepareTerm(PointArithmetic& arithmetic, const TECPoint& P, const TBigInt& k,
                 TScalarTerm& term) {
  const uint32_t w = WindowFor(values::BitLength(k));
  term.Length = WidthNaf(k, w, term.Digits);
  arithmetic.OddMultiples(P, 1u << (w - 2), term.Table);
}

void AddDigit(PointArithmetic& arithmetic, const TScalarTerm& term, uint32_t i,
              TJacobianPoint& acc) {
  if (i >= term.Length) return;
  const int8_t d = term.Digits[i];
  if (d > 0) arithmetic.Add(acc, term.Table[d / 2], false);
  if (d < 0) arithmetic.Add(acc, term.Table[-d / 2], true);
}

// True when P lies on a singular curve y^2 = x^3 + a*x + b (the b its coordinates give):
// there the chord-and-tangent steps are not associative, so only the defined double-and-add
// order gives the defined result, and the NAF's other order must not be taken.
bool OnSingularCurve(const PrimeField& F, const TECPoint& P) {
  FieldElement x, y, b, t, four, twentySeven;
  F.FromInteger(P.X, x);
  F.FromInteger(P.Y, y);
  F.Square(x, t);
  F.Add(t, F.A(), t);
  F.Multiply(t, x, t);
  F.Square(y, b);
  F.Subtract(b, t, b);  // b = y^2 - x^3 - a*x
  F.FromInteger(values::Small(4), four);
  F.FromInteger(values::Small(27), twentySeven);
  F.Square(F.A(), t);
  F.Multiply(t, F.A(), t);
  F.Multiply(t, four, t);
  F.Square(b, b);
  F.Multiply(b, twentySeven, b);
  F.Add(t, b, t);  // 4a^3 + 27b^2
  return F.IsZero(t);
}

}  // namespace

bool MultiplyVariableTime(const TECPoint& P, const TBigInt& p, const TBigInt& a, const TBigInt& k,
                          TECPoint& R) {
  PrimeField F;
  if (!F.Initialise(p, a) || OnSingularCurve(F, P)) return false;
  PointArithmetic arithmetic(F);
  TScalarTerm term;
  PrepareTerm(arithmetic, P, k, term);
  TJacobianPoint acc;
  for (uint32_t i = term.Length; i-- > 0;) {
    arithmetic.Double(acc);
    AddDigit(arithmetic, term, i, acc);
  }
  if (arithmetic.Degenerate()) return false;
  return arithmetic.ToAffine(acc, R);
}

bool MultiplyJointVariableTime(const TECPoint& P1, const TBigInt& k1, const TECPoint& P2,
                               const TBigInt& k2, const TBigInt& p, const TBigInt& a, TECPoint& R) {
  PrimeField F;
  if (!F.Initialise(p, a) || OnSingularCurve(F, P1) || OnSingularCurve(F, P2)) return false;
  PointArithmetic arithmetic(F);
  TScalarTerm first, second;
  PrepareTerm(arithmetic, P1, k1, first);
  PrepareTerm(arithmetic, P2, k2, second);
  TJacobianPoint acc;
  const uint32_t length = first.Length > second.Length ? first.Length : second.Length;
  for (uint32_t i = length; i-- > 0;) {
    arithmetic.Double(acc);
    AddDigit(arithmetic, first, i, acc);
    AddDigit(arithmetic, second, i, acc);
  }
  if (arithmetic.Degenerate()) return false;
  return arithmetic.ToAffine(acc, R);
}

}  // namespace velmorax::jacobian
