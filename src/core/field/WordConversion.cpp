// Bit packing between 31-bit digits and 64-bit words.
#include "WordConversion.h"

#include <bit>

#include "SmallValues.h"

namespace velmorax::field {

bool WordsFromBig(const TBigInt& v, Word* out, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out[i] = 0;
  const uint32_t count = v.Limbs[0];
  for (uint32_t i = 0; i < count; ++i) {
    const Word digit = v.Limbs[i + 1];
    if (digit == 0) continue;
    const uint64_t bit = static_cast<uint64_t>(i) * 31;
    const uint64_t word = bit / 64;
    const unsigned offset = static_cast<unsigned>(bit % 64);
    if (word >= n) return false;
    out[word] |= digit << offset;
    if (offset > 33) {
      const Word spill = digit >> (64 - offset);
      if (spill != 0) {
        if (word + 1 >= n) return false;
        out[word + 1] |= spill;
      }
    }
  }
  return true;
}

void BigFromWords(const Word* w, uint32_t n, TBigInt& v) {
  uint32_t used = n;
  while (used > 0 && w[used - 1] == 0) --used;
  const uint64_t bits =
      used == 0 ? 0 : 64 * static_cast<uint64_t>(used - 1) + std::bit_width(w[used - 1]);
  const uint32_t digits = bits == 0 ? 1 : static_cast<uint32_t>((bits + 30) / 31);
  v.Sign = 1;
  v.Limbs.resize(static_cast<size_t>(digits) + 1);
  v.Limbs[0] = digits;
  for (uint32_t i = 0; i < digits; ++i) {
    const uint64_t bit = static_cast<uint64_t>(i) * 31;
    const uint64_t word = bit / 64;
    const unsigned offset = static_cast<unsigned>(bit % 64);
    Word value = word < used ? w[word] >> offset : 0;
    if (offset > 33 && word + 1 < used) value |= w[word + 1] << (64 - offset);
    v.Limbs[i + 1] = static_cast<uint32_t>(value & 0x7FFFFFFFu);
  }
}

uint32_t WordCount(const TBigInt& v) {
  return (values::BitLength(v) + 63) / 64;
}

}  // namespace velmorax::field
