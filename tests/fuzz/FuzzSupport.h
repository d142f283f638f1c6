// Shared pieces of the fuzz targets: a check that stops the run with a readable reason, and
// the splitting of one fuzzed input into the parts a target needs.
#pragma once

#include <gmp.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "velmorax/BigInt.h"

// Stops the run when cond is false: libFuzzer keeps the input, the replay names the file.
#define FUZZ_CHECK(cond, what)                                                     \
  do {                                                                             \
    if (!(cond)) {                                                                 \
      std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, \
                   std::string(what).c_str());                                     \
      std::abort();                                                                \
    }                                                                              \
  } while (0)

namespace velmorax::fuzz {

// The input cut at each separator byte; at most maxParts parts (the last takes the rest).
inline std::vector<std::string> SplitInput(const uint8_t* data, size_t size, char separator,
                                           size_t maxParts) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == separator && parts.size() < maxParts) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// Owns an mpz_t for the length of a scope.
class TMpz {
 public:
  TMpz() { mpz_init(value_); }
  ~TMpz() { mpz_clear(value_); }
  TMpz(const TMpz&) = delete;
  TMpz& operator=(const TMpz&) = delete;
  mpz_ptr get() { return value_; }
  mpz_srcptr get() const { return value_; }

 private:
  mpz_t value_;
};

// The decimal text GMP gives for value.
inline std::string GmpDecimal(mpz_srcptr value) {
  char* text = mpz_get_str(nullptr, 10, value);
  std::string result(text);
  void (*release)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &release);
  release(text, result.size() + 1);
  return result;
}

// The library's decimal text of a.
inline std::string Decimal(const TBigInt& a) {
  std::string text;
  BigToDecimalString(a, text);
  return text;
}

// a := value, built through the binary text form (itself fuzzed by the text target).
inline void ToBig(mpz_srcptr value, TBigInt& a) {
  char* text = mpz_get_str(nullptr, 2, value);
  std::string digits(text[0] == '-' ? text + 1 : text);
  void (*release)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &release);
  release(text, std::char_traits<char>::length(text) + 1);
  BinaryStringToBig(digits, a);
  a.Sign = mpz_sgn(value) < 0 ? 0 : 1;
}

// value := the integer of bytes (big-endian), negative when negative is set.
inline void FromBytes(const std::string& bytes, bool negative, mpz_ptr value) {
  mpz_import(value, bytes.size(), 1, 1, 1, 0, bytes.data());
  if (negative) mpz_neg(value, value);
}

}  // namespace velmorax::fuzz
