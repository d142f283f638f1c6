// Bit packing between 31-bit digits and 64-bit words: one pass through a 64-bit
// accumulator, so every digit and word is read once.
#include "WordPacking.h"

namespace velmorax::words {

namespace {

constexpr uint32_t kDigitBits = 31;
constexpr Word kDigitMask = 0x7FFFFFFFu;

}  // namespace

bool PackDigits(const uint32_t* d, uint32_t nd, Word* w, uint32_t nw) {
  Word pending = 0;   // the bits of the word being filled
  uint32_t have = 0;  // how many bits of it are filled, below 64
  uint32_t next = 0;  // the index of that word
  bool fits = true;
  for (uint32_t i = 0; i < nd; ++i) {
    const Word digit = d[i];
    pending |= digit << have;
    have += kDigitBits;
    if (have >= kWordBits) {
      if (next < nw) {
        w[next] = pending;
      } else if (pending != 0) {
        fits = false;
      }
      ++next;
      have -= kWordBits;
      pending = digit >> (kDigitBits - have);  // the bits that did not fit (none for have 0)
    }
  }
  if (have > 0) {
    if (next < nw) {
      w[next] = pending;
    } else if (pending != 0) {
      fits = false;
    }
    ++next;
  }
  for (; next < nw; ++next) w[next] = 0;
  return fits;
}

void UnpackWords(const Word* w, uint32_t nw, uint32_t* d, uint32_t nd) {
  Word pending = 0;   // the unread bits of the last word taken
  uint32_t have = 0;  // how many there are
  uint32_t next = 0;  // the index of the next word to take
  for (uint32_t i = 0; i < nd; ++i) {
    if (have >= kDigitBits) {
      d[i] = static_cast<uint32_t>(pending & kDigitMask);
      pending >>= kDigitBits;
      have -= kDigitBits;
    } else {
      const Word word = next < nw ? w[next] : 0;
      ++next;
      d[i] = static_cast<uint32_t>((pending | word << have) & kDigitMask);
      pending = word >> (kDigitBits - have);
      have += kWordBits - kDigitBits;
    }
  }
}

}  // namespace velmorax::words
