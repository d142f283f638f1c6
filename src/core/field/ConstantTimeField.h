// Arithmetic modulo an odd m whose running time and memory addresses depend only on m, never
// on the values: the home of the private key and the nonce. Residues are fixed-size arrays of
// 64-bit words in Montgomery form; every reduction is a masked subtraction, every choice a
// masked select. Only the set-up and the conversion of values already public branch.
#pragma once

#include <array>
#include <cstdint>

#include "MontgomeryKernels.h"
#include "velmorax/BigInt.h"

namespace velmorax::field {

// The engine's word; the name marks data whose handling must not depend on its value.
using SecretWord = Word;

// 17 words (1088 bits) serve every curve size up to 1024 bits.
inline constexpr uint32_t kMaxSecretWords = 17;

// A residue times R = 2^(64 * WordCount()) mod m, in [0, m); words above the count are
// neither read nor written.
struct SecretResidue {
  std::array<SecretWord, kMaxSecretWords> Words;
};

// All ones when x == y, zero otherwise, without a branch.
inline SecretWord EqualMask(SecretWord x, SecretWord y) {
  const SecretWord d = x ^ y;
  return ((d | (0 - d)) >> 63) - 1;
}

// |v| as little-endian 64-bit words, count of them: the record's base-2^31 digits are read
// for max(its digit count, minimumDigits) positions with masked loads, so the time and the
// addresses depend on those two counts and not on the digits; bits beyond count words are
// dropped. words must hold count words.
void LoadSecretWords(const TBigInt& v, uint32_t minimumDigits, SecretWord* words, uint32_t count);

class ConstantTimeField {
 public:
  // Sets up arithmetic modulo m; false (nothing usable) when m is even, below 3 or longer
  // than kMaxSecretWords words. The set-up itself takes variable time (m is public).
  bool Initialise(const TBigInt& m);

  uint32_t WordCount() const { return words_; }
  // Base-2^31 digits of m's record: the least count a secret is read with.
  uint32_t DigitCount() const { return digits_; }
  const TBigInt& Modulus() const { return modulus_; }

  // r := |v| mod m for a secret v, in constant time (see LoadSecretWords); v of any size.
  void FromSecret(const TBigInt& v, SecretResidue& r) const;
  // r := the value of count little-endian words mod m, in constant time for that count.
  void FromWords(const SecretWord* words, uint32_t count, SecretResidue& r) const;
  // r := v mod m for a public v of any sign and size (variable time).
  void FromPublic(const TBigInt& v, SecretResidue& r) const;
  // plain := x's value in WordCount() words, in constant time.
  void ToWords(const SecretResidue& x, SecretWord* plain) const;
  // v := x's value in normal form; variable time, so only for values already public.
  void ToPublicInteger(const SecretResidue& x, TBigInt& v) const;

  // Every output may be one of the inputs.
  void Add(const SecretResidue& x, const SecretResidue& y, SecretResidue& r) const {
    add_(r.Words.data(), x.Words.data(), y.Words.data(), m_.Words.data());
  }
  void Subtract(const SecretResidue& x, const SecretResidue& y, SecretResidue& r) const {
    subtract_(r.Words.data(), x.Words.data(), y.Words.data(), m_.Words.data());
  }
  void Multiply(const SecretResidue& x, const SecretResidue& y, SecretResidue& r) const {
    multiply_(r.Words.data(), x.Words.data(), y.Words.data(), m_.Words.data(), negInverse_);
  }
  void Square(const SecretResidue& x, SecretResidue& r) const {
    square_(r.Words.data(), x.Words.data(), m_.Words.data(), negInverse_);
  }

  // r := mask ? x : y for a mask of all ones or zero; r may be x or y.
  void Select(SecretWord mask, const SecretResidue& x, const SecretResidue& y,
              SecretResidue& r) const;
  // All ones when x = y (as residues), zero otherwise.
  SecretWord EqualMask(const SecretResidue& x, const SecretResidue& y) const;

  // r := x^e for a public e >= 0 (its sign ignored; x^0 = 1) by fixed 4-bit windows: the
  // same squarings and products, in the same order, for every x.
  void PowerPublicExponent(const SecretResidue& x, const TBigInt& e, SecretResidue& r) const;
  // r := x^(m-2), the inverse of x when m is prime (Fermat). Returns all ones when r * x = 1,
  // so r is the inverse whatever m is; zero when x has no inverse or m is not prime and
  // Fermat's step missed it (then r is garbage).
  SecretWord InvertByFermat(const SecretResidue& x, SecretResidue& r) const;

  const SecretResidue& One() const { return one_; }

  using AddFunction = void (*)(SecretWord*, const SecretWord*, const SecretWord*,
                               const SecretWord*);
  using MultiplyFunction = void (*)(SecretWord*, const SecretWord*, const SecretWord*,
                                    const SecretWord*, SecretWord);
  using SquareFunction = void (*)(SecretWord*, const SecretWord*, const SecretWord*, SecretWord);

 private:
  TBigInt modulus_, modulusMinusTwo_;
  uint32_t words_ = 0;
  uint32_t digits_ = 0;
  SecretWord negInverse_ = 0;
  SecretResidue m_{}, one_{}, rSquared_{};
  AddFunction add_ = nullptr;
  AddFunction subtract_ = nullptr;
  MultiplyFunction multiply_ = nullptr;
  SquareFunction square_ = nullptr;
};

}  // namespace velmorax::field
