// The constant-time scalar multiple. Every point operation runs the same field operations
// whatever the points are (the formulas are complete on a subgroup of odd order, the only
// kind a base point of prime order n spans), the window table is scanned in full, and the
// number of windows follows bitlen(n). Exceptional inputs of the formulas (a point of order
// two, reachable only with parameters whose G does not have odd order) give (0 : 0 : 0),
// which the affine conversion reports, and the caller then takes the variable-time route.
#include "EcConstantTime.h"

#include <algorithm>
#include <vector>

#include "CurveValues.h"
#include "Declassify.h"
#include "velmorax/BigInt.h"
#include "velmorax/EcCurve.h"

namespace velmorax::curve {

using field::kMaxSecretWords;
using field::LoadSecretWords;

bool ConstantTimeCurve::Initialise(const TBigInt& p, const TBigInt& a, const TECPoint& P) {
  if (P.Infinity || !field_.Initialise(p)) return false;
  field_.FromPublic(a, a_);
  aIsZero_ = field_.EqualMask(a_, SecretResidue{}) != 0;
  // b = y^2 - x^3 - a x from the point, which the formulas need as 3b.
  SecretResidue x, y, t, b;
  field_.FromPublic(P.X, x);
  field_.FromPublic(P.Y, y);
  field_.Square(x, t);
  field_.Add(t, a_, t);
  field_.Multiply(t, x, t);
  field_.Square(y, b);
  field_.Subtract(b, t, b);
  field_.Add(b, b, b3_);
  field_.Add(b3_, b, b3_);
  return true;
}

void ConstantTimeCurve::MultiplyByA(const SecretResidue& x, SecretResidue& r) const {
  // a is public, so curves with a = 0 (the CM curves for D = 3) may skip the product.
  if (aIsZero_) {
    r.Words.fill(0);
  } else {
    field_.Multiply(a_, x, r);
  }
}

void ConstantTimeCurve::FromAffine(const TECPoint& P, ProjectivePoint& R) const {
  field_.FromPublic(P.X, R.X);
  field_.FromPublic(P.Y, R.Y);
  R.Z = field_.One();
}

void ConstantTimeCurve::SetInfinity(ProjectivePoint& R) const {
  R.X.Words.fill(0);
  R.Y = field_.One();
  R.Z.Words.fill(0);
}

void ConstantTimeCurve::Add(const ProjectivePoint& P, const ProjectivePoint& Q,
                            ProjectivePoint& R) const {
  const field::ConstantTimeField& f = field_;
  SecretResidue t0, t1, t2, t3, t4, t5, X3, Y3, Z3;
  f.Multiply(P.X, Q.X, t0);
  f.Multiply(P.Y, Q.Y, t1);
  f.Multiply(P.Z, Q.Z, t2);
  f.Add(P.X, P.Y, t3);
  f.Add(Q.X, Q.Y, t4);
  f.Multiply(t3, t4, t3);
  f.Add(t0, t1, t4);
  f.Subtract(t3, t4, t3);  // X1 Y2 + X2 Y1
  f.Add(P.X, P.Z, t4);
  f.Add(Q.X, Q.Z, t5);
  f.Multiply(t4, t5, t4);
  f.Add(t0, t2, t5);
  f.Subtract(t4, t5, t4);  // X1 Z2 + X2 Z1
  f.Add(P.Y, P.Z, t5);
  f.Add(Q.Y, Q.Z, X3);
  f.Multiply(t5, X3, t5);
  f.Add(t1, t2, X3);
  f.Subtract(t5, X3, t5);  // Y1 Z2 + Y2 Z1
  MultiplyByA(t4, Z3);
  f.Multiply(b3_, t2, X3);
  f.Add(X3, Z3, Z3);
  f.Subtract(t1, Z3, X3);
  f.Add(t1, Z3, Z3);
  f.Multiply(X3, Z3, Y3);
  f.Add(t0, t0, t1);
  f.Add(t1, t0, t1);
  MultiplyByA(t2, t2);
  f.Multiply(b3_, t4, t4);
  f.Add(t1, t2, t1);
  f.Subtract(t0, t2, t2);
  MultiplyByA(t2, t2);
  f.Add(t4, t2, t4);
  f.Multiply(t1, t4, t0);
  f.Add(Y3, t0, Y3);
  f.Multiply(t5, t4, t0);
  f.Multiply(t3, X3, X3);
  f.Subtract(X3, t0, X3);
  f.Multiply(t3, t1, t0);
  f.Multiply(t5, Z3, Z3);
  f.Add(Z3, t0, Z3);
  R.X = X3;
  R.Y = Y3;
  R.Z = Z3;
}

void ConstantTimeCurve::Double(const ProjectivePoint& P, ProjectivePoint& R) const {
  const field::ConstantTimeField& f = field_;
  SecretResidue t0, t1, t2, t3, X3, Y3, Z3;
  f.Square(P.X, t0);
  f.Square(P.Y, t1);
  f.Square(P.Z, t2);
  f.Multiply(P.X, P.Y, t3);
  f.Add(t3, t3, t3);
  f.Multiply(P.X, P.Z, Z3);
  f.Add(Z3, Z3, Z3);
  MultiplyByA(Z3, X3);
  f.Multiply(b3_, t2, Y3);
  f.Add(X3, Y3, Y3);
  f.Subtract(t1, Y3, X3);
  f.Add(t1, Y3, Y3);
  f.Multiply(X3, Y3, Y3);
  f.Multiply(t3, X3, X3);
  f.Multiply(b3_, Z3, Z3);
  MultiplyByA(t2, t2);
  f.Subtract(t0, t2, t3);
  MultiplyByA(t3, t3);
  f.Add(t3, Z3, t3);
  f.Add(t0, t0, Z3);
  f.Add(Z3, t0, t0);
  f.Add(t0, t2, t0);
  f.Multiply(t0, t3, t0);
  f.Add(Y3, t0, Y3);
  f.Multiply(P.Y, P.Z, t2);
  f.Add(t2, t2, t2);
  f.Multiply(t2, t3, t0);
  f.Subtract(X3, t0, X3);
  f.Multiply(t2, t1, Z3);
  f.Add(Z3, Z3, Z3);
  f.Add(Z3, Z3, Z3);
  R.X = X3;
  R.Y = Y3;
  R.Z = Z3;
}

void ConstantTimeCurve::DoubleJacobian(const JacobianPoint& P, JacobianPoint& R) const {
  const field::ConstantTimeField& f = field_;
  SecretResidue xx, yy, yyyy, zz, s, m, t, u;
  f.Square(P.X, xx);
  f.Square(P.Y, yy);
  f.Square(yy, yyyy);
  f.Square(P.Z, zz);
  f.Add(P.X, yy, s);  // S = 2((X + YY)^2 - XX - YYYY) = 4 X Y^2
  f.Square(s, s);
  f.Subtract(s, xx, s);
  f.Subtract(s, yyyy, s);
  f.Add(s, s, s);
  f.Square(zz, m);  // M = 3 XX + a ZZ^2
  MultiplyByA(m, m);
  f.Add(m, xx, m);
  f.Add(m, xx, m);
  f.Add(m, xx, m);
  f.Add(P.Y, P.Z, u);  // Z3 = (Y + Z)^2 - YY - ZZ = 2 Y Z
  f.Square(u, u);
  f.Subtract(u, yy, u);
  f.Subtract(u, zz, R.Z);
  f.Square(m, t);  // X3 = M^2 - 2S
  f.Subtract(t, s, t);
  f.Subtract(t, s, t);
  f.Subtract(s, t, s);  // Y3 = M (S - X3) - 8 YYYY
  f.Multiply(m, s, s);
  f.Add(yyyy, yyyy, yyyy);
  f.Add(yyyy, yyyy, yyyy);
  f.Add(yyyy, yyyy, yyyy);
  f.Subtract(s, yyyy, R.Y);
  R.X = t;
}

void ConstantTimeCurve::ToJacobian(const ProjectivePoint& P, JacobianPoint& R) const {
  // (X : Y : Z) -> (X Z : Y Z^2 : Z), which would turn O into (0 : 0 : 0).
  const SecretWord infinity = field_.EqualMask(P.Z, SecretResidue{});
  SecretResidue zz;
  field_.Square(P.Z, zz);
  field_.Multiply(P.X, P.Z, R.X);
  field_.Multiply(P.Y, zz, R.Y);
  R.Z = P.Z;
  field_.Select(infinity, field_.One(), R.X, R.X);
  field_.Select(infinity, field_.One(), R.Y, R.Y);
}

void ConstantTimeCurve::ToProjective(const JacobianPoint& P, ProjectivePoint& R) const {
  // (X : Y : Z) -> (X Z : Y : Z^3); O = (t^2 : t^3 : 0) becomes (0 : t^3 : 0).
  SecretResidue zz;
  field_.Square(P.Z, zz);
  field_.Multiply(P.X, P.Z, R.X);
  field_.Multiply(zz, P.Z, R.Z);
  R.Y = P.Y;
}

namespace {

// Wider windows pay off once the table's cost is spread over enough windows.
uint32_t WindowWidth(uint32_t bits) {
  return bits > 300 ? 5 : 4;
}

// The w-bit digit of the scalar at bit position (public), from words with a zero word above.
SecretWord ScalarDigit(const SecretWord* words, uint32_t position, uint32_t width) {
  const uint32_t word = position / 64;
  const uint32_t shift = position % 64;
  SecretWord digit = words[word] >> shift;
  if (shift + width > 64) digit |= words[word + 1] << (64 - shift);
  return digit & ((SecretWord{1} << width) - 1);
}

}  // namespace

void ConstantTimeCurve::Multiply(const ProjectivePoint& P, const SecretWord* scalar, uint32_t bits,
                                 ProjectivePoint& R) const {
  const uint32_t width = WindowWidth(bits);
  const uint32_t size = 1u << width;
  std::array<ProjectivePoint, 32> table;
  SetInfinity(table[0]);
  table[1] = P;
  Double(P, table[2]);
  for (uint32_t i = 3; i < size; ++i) Add(table[i - 1], P, table[i]);

  // The scalar's words, its bits from position bits on cleared, with a zero word above.
  std::array<SecretWord, kMaxSecretWords + 1> words{};
  const uint32_t count = (bits + 63) / 64;
  for (uint32_t i = 0; i < count; ++i) words[i] = scalar[i];
  if (bits % 64 != 0) words[count - 1] &= (SecretWord{1} << (bits % 64)) - 1;

  // Every entry is read and the wanted one kept by mask, so the address pattern is the same
  // for every digit.
  auto lookup = [&](SecretWord digit, ProjectivePoint& entry) {
    entry = table[0];
    for (uint32_t j = 1; j < size; ++j) {
      const SecretWord keep = field::EqualMask(j, digit);
      field_.Select(keep, table[j].X, entry.X, entry.X);
      field_.Select(keep, table[j].Y, entry.Y, entry.Y);
      field_.Select(keep, table[j].Z, entry.Z, entry.Z);
    }
  };

  // The doublings of a window run in Jacobian coordinates, at about half the cost of the
  // projective doubling; the complete addition joins the table entry.
  const uint32_t windows = (bits + width - 1) / width;
  ProjectivePoint entry;
  JacobianPoint doubled;
  lookup(ScalarDigit(words.data(), (windows - 1) * width, width), R);
  for (uint32_t w = windows - 1; w-- > 0;) {
    ToJacobian(R, doubled);
    for (uint32_t i = 0; i < width; ++i) DoubleJacobian(doubled, doubled);
    ToProjective(doubled, R);
    lookup(ScalarDigit(words.data(), w * width, width), entry);
    Add(R, entry, R);
  }
}

SecretWord ConstantTimeCurve::ToAffine(const ProjectivePoint& P, SecretResidue& x,
                                       SecretResidue& y) const {
  SecretResidue zInverse;
  const SecretWord invertible = field_.InvertByFermat(P.Z, zInverse);
  field_.Multiply(P.X, zInverse, x);
  field_.Multiply(P.Y, zInverse, y);
  return invertible;
}

bool MultiplySecretScalar(const TECPoint& P, const TBigInt& p, const TBigInt& a, const TBigInt& n,
                          const TBigInt& k, TECPoint& K) {
  if (!HoldsNumber(n) || n.Sign != 1 || IsZero(n) || !HoldsNumber(p)) return false;
  const uint32_t bits = BitLength(n);
  if (bits > 64 * kMaxSecretWords) return false;
  ConstantTimeCurve curve;
  if (!curve.Initialise(p, a, P)) return false;

  // |k| and n over the same words; 0 <= |k| < n is the only yes/no about k that leaves.
  const uint32_t nDigits = DigitCount(n);
  const uint32_t kDigits = static_cast<uint32_t>(StoredDigits(k).size());
  const uint32_t count = std::max<uint32_t>((31 * std::max(nDigits, kDigits) + 63) / 64, 1);
  std::vector<SecretWord> kWords(count), nWords(count);
  LoadSecretWords(k, nDigits, kWords.data(), count);
  LoadSecretWords(n, 0, nWords.data(), count);
  SecretWord borrow = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned __int128 d = static_cast<unsigned __int128>(kWords[i]) - nWords[i] - borrow;
    borrow = static_cast<SecretWord>(d >> 64) & 1u;
  }
  if (Declassified(borrow) == 0) return false;

  ProjectivePoint base, product;
  curve.FromAffine(P, base);
  curve.Multiply(base, kWords.data(), bits, product);
  SecretResidue x, y;
  if (Declassified(curve.ToAffine(product, x, y)) == 0) return false;
  // The multiple is an output (the public key, or the point whose x gives r).
  Declassify(&x, sizeof x);
  Declassify(&y, sizeof y);
  TECPoint result;
  curve.Field().ToPublicInteger(x, result.X);
  curve.Field().ToPublicInteger(y, result.Y);
  result.Infinity = false;
  K = std::move(result);
  return true;
}

}  // namespace velmorax::curve

namespace velmorax {

void EcPointMultiplySecret(const TECPoint& P, const TBigInt& p, const TBigInt& a, const TBigInt& n,
                           const TBigInt& k, TECPoint& R) {
  if (curve::MultiplySecretScalar(P, p, a, n, k, R)) return;
  EcPointMultiply(P, p, a, k, R);
}

}  // namespace velmorax
