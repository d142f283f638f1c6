// The sliding-window power shared by the field context and the long moduli of BigPowMod:
// left to right over the bits of |e|, with the odd powers x, x^3, x^5, ... precomputed.
#pragma once

#include <bit>
#include <cstdint>

#include "MontgomeryKernels.h"
#include "SmallValues.h"
#include "velmorax/BigInt.h"

namespace velmorax::field {

// Bits of |e| read straight from its base-2^31 digits.
class ExponentBits {
 public:
  explicit ExponentBits(const TBigInt& e) : digits_(values::StoredDigits(e).data()) {
    const uint32_t n = values::DigitCount(e);
    length_ = 31 * (n - 1) + static_cast<uint32_t>(std::bit_width(digits_[n - 1]));
  }
  uint32_t Length() const { return length_; }
  uint32_t Bit(uint32_t i) const { return (digits_[i / 31] >> (i % 31)) & 1u; }

 private:
  const uint32_t* digits_;
  uint32_t length_;
};

inline uint32_t WindowBits(uint32_t exponentBits) {
  if (exponentBits <= 24) return 1;
  if (exponentBits <= 80) return 3;
  if (exponentBits <= 240) return 4;
  if (exponentBits <= 768) return 5;
  return 6;
}

inline constexpr uint32_t kMaxWindowTable = 32;  // 2^(6 - 1) odd powers

// acc := x^e in Montgomery form for e of at least one bit; x, acc and the table (room for
// kMaxWindowTable entries, stride n words) are Montgomery-form word arrays. multiply(r, a, b)
// and square(r, a) are the field's products; nothing is allocated.
template <class Multiply, class Square>
void SlidingWindowPower(const Word* x, const ExponentBits& e, uint32_t n, Word* table, Word* acc,
                        Multiply multiply, Square square) {
  const uint32_t window = WindowBits(e.Length());
  const uint32_t tableSize = 1u << (window - 1);
  for (uint32_t j = 0; j < n; ++j) table[j] = x[j];
  if (tableSize > 1) {
    square(acc, x);  // x^2, kept in acc until the loop starts
    for (uint32_t i = 1; i < tableSize; ++i) multiply(table + i * n, table + (i - 1) * n, acc);
  }
  bool started = false;
  for (int64_t i = static_cast<int64_t>(e.Length()) - 1; i >= 0;) {
    if (e.Bit(static_cast<uint32_t>(i)) == 0) {
      square(acc, acc);  // started: the top bit is 1
      --i;
      continue;
    }
    int64_t low = i - window + 1 < 0 ? 0 : i - window + 1;
    while (e.Bit(static_cast<uint32_t>(low)) == 0) ++low;
    uint32_t value = 0;
    for (int64_t j = i; j >= low; --j) value = (value << 1) | e.Bit(static_cast<uint32_t>(j));
    const Word* power = table + static_cast<size_t>(value >> 1) * n;
    if (!started) {
      for (uint32_t j = 0; j < n; ++j) acc[j] = power[j];
      started = true;
    } else {
      for (int64_t j = i; j >= low; --j) square(acc, acc);
      multiply(acc, acc, power);
    }
    i = low - 1;
  }
}

}  // namespace velmorax::field
