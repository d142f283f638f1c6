// An independent oracle for the integer tests: conversions between TBigInt and GMP that
// use neither our text forms nor our arithmetic, and a generator of awkward operands.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <random>
#include <string>

#include "velmorax/BigInt.h"

namespace velmorax::testing {

// The value of a normal-form record (a zero with Sign 0 reads as 0).
inline mpz_class ToMpz(const TBigInt& a) {
  mpz_class z = 0;
  const uint32_t count = a.Limbs.empty() ? 0 : a.Limbs[0];
  for (uint32_t i = count; i >= 1; --i) {
    z <<= 31;
    z += static_cast<unsigned long>(a.Limbs[i]);
  }
  if (a.Sign == 0) z = -z;
  return z;
}

// A normal-form record of z; negativeZero asks for a zero with Sign 0.
inline TBigInt FromMpz(const mpz_class& z, bool negativeZero = false) {
  TBigInt a;
  mpz_class m = abs(z);
  a.Limbs.push_back(0);
  do {
    mpz_class digit = m & mpz_class(0x7FFFFFFF);
    a.Limbs.push_back(static_cast<uint32_t>(digit.get_ui()));
    m >>= 31;
  } while (m != 0);
  a.Limbs[0] = static_cast<uint32_t>(a.Limbs.size() - 1);
  a.Sign = (z < 0 || (z == 0 && negativeZero)) ? 0 : 1;
  return a;
}

inline TBigInt FromDecimal(const char* text) {
  return FromMpz(mpz_class(text));
}

// Like FromDecimal, but a text that begins with '-' and has the value zero ("-0", "-000")
// gives a zero with Sign 0.
inline TBigInt FromSignedDecimal(const std::string& text) {
  const mpz_class z(text, 10);
  return FromMpz(z, !text.empty() && text[0] == '-');
}

// The signed value of a record as GMP writes it, with a zero of Sign 0 written "-0", so
// that one comparison checks the value and the Sign of a zero alike.
inline std::string SignedText(const TBigInt& a) {
  const mpz_class z = ToMpz(a);
  return (z == 0 && a.Sign == 0) ? std::string("-0") : z.get_str();
}

// Operands with 1 .. maxDigits base-2^31 digits, each digit drawn from the boundary values
// 0, 1, 2^30, 2^31 - 1 or at random, both signs, zeros of either Sign included.
class OperandSource {
 public:
  explicit OperandSource(uint32_t seed) : engine_(seed) {}

  TBigInt Next(uint32_t maxDigits = 40) {
    std::uniform_int_distribution<uint32_t> countDist(1, maxDigits);
    std::uniform_int_distribution<int> kind(0, 7);
    std::uniform_int_distribution<uint32_t> digitDist(0, 0x7FFFFFFF);
    const uint32_t count = countDist(engine_);
    TBigInt a;
    a.Limbs.assign(count + 1, 0);
    a.Limbs[0] = count;
    for (uint32_t i = 1; i <= count; ++i) {
      switch (kind(engine_)) {
        case 0:
          a.Limbs[i] = 0;
          break;
        case 1:
          a.Limbs[i] = 1;
          break;
        case 2:
          a.Limbs[i] = 0x40000000;
          break;
        case 3:
          a.Limbs[i] = 0x7FFFFFFF;
          break;
        default:
          a.Limbs[i] = digitDist(engine_);
          break;
      }
    }
    while (a.Limbs[0] > 1 && a.Limbs[a.Limbs[0]] == 0) {
      a.Limbs.pop_back();
      --a.Limbs[0];
    }
    a.Sign = std::bernoulli_distribution(0.5)(engine_) ? 1 : 0;
    if (std::uniform_int_distribution<int>(0, 30)(engine_) == 0) {
      a.Limbs.assign({1, 0});  // zero, of either Sign
    }
    return a;
  }

  std::mt19937& Engine() { return engine_; }

 private:
  std::mt19937 engine_;
};

}  // namespace velmorax::testing
