// ECDSA over the window's parameters: the message is not hashed; its 8-bit character codes,
// cut to one bit less than the size of n, are the number that is signed.
#pragma once

#include <string>

#include "velmorax/BigInt.h"
#include "velmorax/EcCurve.h"

namespace velmorax {

// e := the message's octets (TextToBinaryString) cut to their first bitlen(n) - 1 binary
// digits; 0 for an empty message. 0 <= e < 2^(bitlen(n) - 1).
void MessageRepresentative(const std::u16string& message, const TBigInt& n, TBigInt& e);

// (r, s) as decimal texts: K = k*G, r = x(K) mod n, s = k^-1 (e + r*X) mod n; k is stepped
// upward (K += G) while r or s is 0 or k has no inverse mod n. The caller's k is not changed
// (a negative k counts by its magnitude); X may exceed n. r and s are empty texts when p or n
// is below 2 or none of k .. k + 1024 gives a signature (e.g. G not of order n).
void EcdsaSign(const std::u16string& message, const TBigInt& p, const TBigInt& a, const TBigInt& X,
               const TBigInt& n, const TBigInt& k, const TECPoint& G, std::string& r,
               std::string& s);

// valid := r and s (decimal texts) lie in 1 .. n - 1 and x(u1*G + u2*R) mod n = r.
// Not valid when p or n is below 2 or s has no inverse mod n. Throws EConvertError when r or
// s does not parse (an empty text included), whatever the other arguments.
void EcdsaVerify(const std::u16string& message, const std::string& r, const std::string& s,
                 const TBigInt& p, const TBigInt& a, const TBigInt& n, const TECPoint& G,
                 const TECPoint& R, bool& valid);

// EcdsaSign on an already computed representative: the same steps with e (any value >= 0,
// read modulo n) in place of the message's bits, e.g. the leftmost bitlen(n) bits of a hash
// as standard ECDSA takes them. Same outputs and failure cases as EcdsaSign.
void EcdsaSignDigest(const TBigInt& e, const TBigInt& p, const TBigInt& a, const TBigInt& X,
                     const TBigInt& n, const TBigInt& k, const TECPoint& G, std::string& r,
                     std::string& s);

// EcdsaVerify on an already computed representative e (any value >= 0, read modulo n); same
// results and the same EConvertError for r or s that does not parse.
void EcdsaVerifyDigest(const TBigInt& e, const std::string& r, const std::string& s,
                       const TBigInt& p, const TBigInt& a, const TBigInt& n, const TECPoint& G,
                       const TECPoint& R, bool& valid);

}  // namespace velmorax
