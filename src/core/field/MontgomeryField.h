// The prime-field engine: one odd modulus of up to kMaxFieldWords 64-bit words, set up once
// (modulus, -m^-1 mod 2^64, R mod m and R^2 mod m for R = 2^(64k)) and then reused for every
// product of a search step, a signature or a verification. Elements are fixed-size word
// arrays in Montgomery form; the words above the modulus' count are never read.
#pragma once

#include <array>
#include <cstdint>

#include "MontgomeryKernels.h"
#include "WindowPower.h"
#include "velmorax/BigInt.h"

namespace velmorax::field {

// 17 words (1088 bits) serve every curve size up to 1024 bits with room for the test moduli
// at the word boundary above it.
inline constexpr uint32_t kMaxFieldWords = 17;

// A residue times R mod m, in [0, m). Not zero-filled on creation: only the field's
// operations write it.
struct FieldElement {
  std::array<Word, kMaxFieldWords> Words;
};

class MontgomeryField {
 public:
  // Sets up arithmetic modulo m; false (nothing usable) when m is even, below 3 or longer
  // than kMaxFieldWords words.
  bool Initialise(const TBigInt& m);

  uint32_t WordCount() const { return words_; }
  const TBigInt& Modulus() const { return modulus_; }

  // r := v mod m in Montgomery form; any sign and size, an empty record reads as 0.
  void FromInteger(const TBigInt& v, FieldElement& r) const;
  // v := the residue x stands for, in normal form.
  void ToInteger(const FieldElement& x, TBigInt& v) const;

  // Every output may be one of the inputs.
  void Add(const FieldElement& x, const FieldElement& y, FieldElement& r) const {
    add_(r.Words.data(), x.Words.data(), y.Words.data(), m_.Words.data(), words_);
  }
  void Subtract(const FieldElement& x, const FieldElement& y, FieldElement& r) const {
    subtract_(r.Words.data(), x.Words.data(), y.Words.data(), m_.Words.data(), words_);
  }
  void Multiply(const FieldElement& x, const FieldElement& y, FieldElement& r) const {
    Word scratch[kMaxFieldWords + 2];
    multiply_(r.Words.data(), x.Words.data(), y.Words.data(), m_.Words.data(), negInverse_, words_,
              scratch);
  }
  void Square(const FieldElement& x, FieldElement& r) const {
    Word scratch[2 * kMaxFieldWords + 1];
    square_(r.Words.data(), x.Words.data(), m_.Words.data(), negInverse_, words_, scratch);
  }
  // r := -x.
  void Negate(const FieldElement& x, FieldElement& r) const;
  // r := x^|e| (x^0 = 1, 0^0 included), by sliding windows.
  void Power(const FieldElement& x, const TBigInt& e, FieldElement& r) const;
  // r := base^|e| (base^0 = 1) for a plain machine word: the same value as Power of base's
  // element, with each multiplication a single pass by the word.
  void PowerOfSmall(uint32_t base, const TBigInt& e, FieldElement& r) const;
  // r := x^-1; false (r untouched) when x has no inverse modulo m.
  bool Invert(const FieldElement& x, FieldElement& r) const;

  bool IsZero(const FieldElement& x) const;
  bool Equal(const FieldElement& x, const FieldElement& y) const;
  const FieldElement& One() const { return one_; }
  // The element for m - 1.
  const FieldElement& MinusOne() const { return minusOne_; }

  using AddFunction = void (*)(Word*, const Word*, const Word*, const Word*, uint32_t);
  using MultiplyFunction = void (*)(Word*, const Word*, const Word*, const Word*, Word, uint32_t,
                                    Word*);
  using SquareFunction = void (*)(Word*, const Word*, const Word*, Word, uint32_t, Word*);
  using PowerFunction = void (*)(const Word*, const ExponentBits&, const Word*, Word, Word*, Word*);
  using MultiplySmallFunction = void (*)(Word*, const Word*, Word, const Word*, uint32_t, unsigned);
  using SmallBasePowerFunction = void (*)(Word, const Word*, const ExponentBits&, const Word*, Word,
                                          unsigned, Word*);

 private:
  TBigInt modulus_;
  uint32_t words_ = 0;
  Word negInverse_ = 0;
  FieldElement m_, one_, minusOne_, rSquared_;
  AddFunction add_ = nullptr;
  AddFunction subtract_ = nullptr;
  MultiplyFunction multiply_ = nullptr;
  SquareFunction square_ = nullptr;
  PowerFunction power_ = nullptr;
  MultiplySmallFunction multiplySmall_ = nullptr;
  SmallBasePowerFunction smallBasePower_ = nullptr;
  unsigned shift_ = 0;  // leading zero bits of the modulus' top word
};

}  // namespace velmorax::field
