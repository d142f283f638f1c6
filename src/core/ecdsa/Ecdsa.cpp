// ECDSA over the window's parameters. The window's scheme signs the message as it stands (no
// hash): its leading bitlen(n) - 1 bits are the representative e. The digest procedures take
// any e >= 0 (a hash cut to bitlen(n) bits may exceed n) and read it modulo n.
#include <cstdint>
#include <string>

#include "BigIntChecks.h"
#include "ConstantTimeField.h"
#include "CurveField.h"
#include "CurveValues.h"
#include "Declassify.h"
#include "EcConstantTime.h"
#include "EcJacobian.h"
#include "velmorax/BigInt.h"
#include "velmorax/ECDSA.h"
#include "velmorax/EcCurve.h"

namespace velmorax {

using curve::IsZero;
using curve::SetSmall;

namespace {

// Nonces tried after the caller's before signing gives up. With G of prime order n a nonce
// fails only as a multiple of n or when x(K) or s happens to be 0 mod n, so for the orders of
// 60 bits and more that the curve search makes a second step in a row does not happen in
// practice, and for an order up to this bound every nonce of the group gets its turn. A
// longer run means parameters that may have no signature at all (G at infinity, or s = 0
// for every nonce), and signing must not loop for ever on them.
constexpr uint32_t kMaxNonceSteps = 1024;

// a >= 2, the least modulus for which the modular operations are defined.
bool IsAtLeastTwo(const TBigInt& a) {
  return a.Sign == 1 && (values::DigitCount(a) > 1 || values::Digit(a, 0) >= 2);
}

// 1 <= a <= n - 1 for a positive n.
bool LiesInOneBelow(const TBigInt& a, const TBigInt& n) {
  return a.Sign == 1 && !IsZero(a) && BigCompareAbs(a, n) == moSmaller;
}

// r := x(K) mod n, with the point at infinity read as x = 0.
void XModN(const TECPoint& K, const TBigInt& n, TBigInt& r) {
  if (K.Infinity) {
    SetSmall(0, r);
    return;
  }
  BigMod(K.X, n, r);
}

// inverse := a^-1 mod n; false when a has none (a zero inverse cannot be a result).
bool InverseExists(const TBigInt& a, const TBigInt& n, TBigInt& inverse) {
  SetSmall(0, inverse);
  BigInverseMod(a, n, inverse);
  return !IsZero(inverse);
}

// On true r, s := the signature with the caller's nonce |k| itself, computed without a branch
// or an address that depends on k or X: K = k*G, k^-1 by Fermat and s = k^-1 (e + r X) in
// the constant-time field modulo n. Only r, s and the yes/no leave. False (r, s untouched)
// when that path does not serve: n or p outside the field, |k| >= n, K = O, r = 0, s = 0,
// k without a Fermat inverse (n not prime) or a negative X; the stepping loop then decides.
bool SignWithCallersNonce(const TBigInt& e, const TBigInt& p, const TBigInt& a, const TBigInt& X,
                          const TBigInt& n, const TBigInt& k, const TECPoint& G, std::string& r,
                          std::string& s) {
  if (!values::HoldsNumber(X) || X.Sign != 1) return false;
  field::ConstantTimeField scalars;
  if (!scalars.Initialise(n)) return false;
  TECPoint K;
  if (!curve::MultiplySecretScalar(G, p, a, n, k, K)) return false;
  TBigInt rValue;
  XModN(K, n, rValue);
  if (IsZero(rValue)) return false;

  curve::SecretResidue nonce, nonceInverse, key, rResidue, eResidue, sResidue;
  scalars.FromSecret(k, nonce);
  if (Declassified(scalars.InvertByFermat(nonce, nonceInverse)) == 0) return false;
  scalars.FromSecret(X, key);
  scalars.FromPublic(rValue, rResidue);
  scalars.FromPublic(e, eResidue);
  scalars.Multiply(rResidue, key, sResidue);
  scalars.Add(sResidue, eResidue, sResidue);
  scalars.Multiply(nonceInverse, sResidue, sResidue);
  Declassify(&sResidue, sizeof sResidue);  // s is the signature's second half
  TBigInt sValue;
  scalars.ToPublicInteger(sResidue, sValue);
  if (IsZero(sValue)) return false;
  BigToDecimalString(rValue, r);
  BigToDecimalString(sValue, s);
  return true;
}

// P := u1*G + u2*R in one joint multiplication, when that gives the point the two multiples
// added in affine form give: G and R finite on one curve (the same b in y^2 = x^3 + a*x + b,
// so the group law joins them), both scalars at least 2 (below that the multiples are copies
// or O, which the affine route keeps unreduced), and a field the engine serves. False
// otherwise, P untouched.
bool JointMultipleOnOneCurve(const TECPoint& G, const TBigInt& u1, const TECPoint& R,
                             const TBigInt& u2, const TBigInt& p, const TBigInt& a, TECPoint& P) {
  if (G.Infinity || R.Infinity || IsZero(u1) || IsZero(u2) || curve::MagnitudeIs(u1, 1) ||
      curve::MagnitudeIs(u2, 1)) {
    return false;
  }
  curve::PrimeField F;
  if (!F.Initialise(p, a)) return false;
  const auto curveConstant = [&F](const TECPoint& Q, field::FieldElement& b) {
    field::FieldElement x, y, t;
    F.FromInteger(Q.X, x);
    F.FromInteger(Q.Y, y);
    F.Square(y, b);  // b = y^2 - x^3 - a*x
    F.Square(x, t);
    F.Add(t, F.A(), t);
    F.Multiply(t, x, t);
    F.Subtract(b, t, b);
  };
  field::FieldElement bG, bR;
  curveConstant(G, bG);
  curveConstant(R, bR);
  if (!F.Equal(bG, bR)) return false;
  return jacobian::MultiplyJointVariableTime(G, u1, R, u2, p, a, P);
}

}  // namespace

void MessageRepresentative(const std::u16string& message, const TBigInt& n, TBigInt& e) {
  std::string nBits;
  BigToBinaryString(n, nBits);
  const size_t keep = nBits.size() - 1;
  // Only the characters that reach into the kept bits are converted, so a long message
  // costs no more than a short one.
  const size_t charactersNeeded = (keep + 7) / 8;
  std::string bits;
  TextToBinaryString(message.substr(0, charactersNeeded), bits);
  if (bits.size() > keep) bits.resize(keep);
  BinaryStringToBig(bits, e);
  VELMORAX_CHECK_NORMAL(e);
}

void EcdsaSign(const std::u16string& message, const TBigInt& p, const TBigInt& a, const TBigInt& X,
               const TBigInt& n, const TBigInt& k, const TECPoint& G, std::string& r,
               std::string& s) {
  r.clear();
  s.clear();
  if (!IsAtLeastTwo(n) || !IsAtLeastTwo(p)) return;
  TBigInt e;
  MessageRepresentative(message, n, e);
  EcdsaSignDigest(e, p, a, X, n, k, G, r, s);
}

void EcdsaSignDigest(const TBigInt& e, const TBigInt& p, const TBigInt& a, const TBigInt& X,
                     const TBigInt& n, const TBigInt& k, const TECPoint& G, std::string& r,
                     std::string& s) {
  r.clear();
  s.clear();
  if (!IsAtLeastTwo(n) || !IsAtLeastTwo(p)) return;
  if (SignWithCallersNonce(e, p, a, X, n, k, G, r, s)) return;

  // Parameters the constant-time path does not serve, and the rare nonce that must be
  // stepped, take the variable-time loop from the caller's nonce: the same result as ever.
  // The nonce is taken by its magnitude, as EcPointMultiply takes it, so that K = nonce * G
  // holds for the nonce that s is computed with.
  TBigInt nonce;
  BigCopy(k, nonce);
  BigAbsInPlace(nonce);
  TECPoint K;
  EcPointMultiply(G, p, a, nonce, K);

  const TBigInt one = curve::Small(1);
  TBigInt rValue, sValue, nonceInverse, rX, sum;
  for (uint32_t step = 0; step <= kMaxNonceSteps; ++step) {
    if (step > 0) {  // the next nonce, and K = nonce * G kept by one addition
      BigAdd(nonce, one, nonce);
      EcPointAdd(K, G, p, a, K);
    }
    XModN(K, n, rValue);
    if (IsZero(rValue)) continue;
    // Only a modulus n that is not prime leaves a nonce in 1 .. n - 1 without an inverse.
    if (!InverseExists(nonce, n, nonceInverse)) continue;
    BigMulMod(rValue, X, n, rX);
    BigAddMod(e, rX, n, sum);
    BigMulMod(nonceInverse, sum, n, sValue);
    if (IsZero(sValue)) continue;
    VELMORAX_CHECK_NORMAL(rValue);
    VELMORAX_CHECK_NORMAL(sValue);
    BigToDecimalString(rValue, r);
    BigToDecimalString(sValue, s);
    return;
  }
}

void EcdsaVerify(const std::u16string& message, const std::string& r, const std::string& s,
                 const TBigInt& p, const TBigInt& a, const TBigInt& n, const TECPoint& G,
                 const TECPoint& R, bool& valid) {
  valid = false;
  TBigInt rValue, sValue;
  DecimalStringToBig(r, rValue);
  DecimalStringToBig(s, sValue);
  if (!IsAtLeastTwo(n) || !IsAtLeastTwo(p)) return;
  TBigInt e;
  MessageRepresentative(message, n, e);
  EcdsaVerifyDigest(e, r, s, p, a, n, G, R, valid);
}

void EcdsaVerifyDigest(const TBigInt& e, const std::string& r, const std::string& s,
                       const TBigInt& p, const TBigInt& a, const TBigInt& n, const TECPoint& G,
                       const TECPoint& R, bool& valid) {
  valid = false;
  TBigInt rValue, sValue;
  DecimalStringToBig(r, rValue);
  DecimalStringToBig(s, sValue);
  if (!IsAtLeastTwo(n) || !IsAtLeastTwo(p)) return;
  if (!LiesInOneBelow(rValue, n) || !LiesInOneBelow(sValue, n)) return;

  TBigInt w;
  if (!InverseExists(sValue, n, w)) return;
  TBigInt u1, u2;
  BigMulMod(e, w, n, u1);
  BigMulMod(rValue, w, n, u2);

  TECPoint P;
  if (!JointMultipleOnOneCurve(G, u1, R, u2, p, a, P)) {
    TECPoint u1G, u2R;
    EcPointMultiply(G, p, a, u1, u1G);
    EcPointMultiply(R, p, a, u2, u2R);
    EcPointAdd(u1G, u2R, p, a, P);
  }
  if (P.Infinity) return;

  TBigInt v;
  BigMod(P.X, n, v);
  valid = BigCompareAbs(v, rValue) == moEqual;
}

}  // namespace velmorax
