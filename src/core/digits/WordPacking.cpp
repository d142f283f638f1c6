// Bit packing between 31-bit digits and 64-bit words: one pass through a 64-bit
// accumulator, so every digit and word is read once. The digit counts of the usual operand
// sizes (up to 17 digits, and 33 to 35 for 1024 bits) take copies of the loop with the count
// fixed at compile time, where every shift and position is a constant and no branch is left;
// longer values go in blocks of 64 digits (31 words) the same way.
#include "WordPacking.h"

namespace velmorax::words {

namespace {

constexpr uint32_t kDigitBits = 31;
constexpr Word kDigitMask = 0x7FFFFFFFu;

// 64 digits are exactly 31 words: the unit of the long conversions.
constexpr uint32_t kBlockDigits = 64;
constexpr uint32_t kBlockWords = 31;

// Runs run with the digit count nd fixed at compile time when it is one of the usual operand
// sizes (up to 17 digits, 33 to 35 for 1024 bits); false otherwise.
template <class Run>
bool RunForCommonCount(uint32_t nd, Run&& run) {
  return RunForFixedCount<1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 33, 34, 35>(
      nd, run);
}

// w[0 .. WordsForDigits(ND)-1] := the value of d[0 .. ND-1], the count fixed at compile time.
template <uint32_t ND>
void PackExact(const uint32_t* d, Word* w) {
  Word pending = 0;
  uint32_t have = 0;
  uint32_t next = 0;
  _Pragma("GCC unroll 64") for (uint32_t i = 0; i < ND; ++i) {
    const Word digit = d[i];
    pending |= digit << have;
    have += kDigitBits;
    if (have >= kWordBits) {
      w[next++] = pending;
      have -= kWordBits;
      pending = digit >> (kDigitBits - have);
    }
  }
  if (have > 0) w[next] = pending;
}

// Packs the digit counts of the usual operand sizes with PackExact; false for others.
bool PackCommonCount(const uint32_t* d, uint32_t nd, Word* w) {
  return RunForCommonCount(nd, [&](auto ND) { PackExact<decltype(ND)::value>(d, w); });
}

// PackDigits for any counts, one digit at a time.
bool PackStreaming(const uint32_t* d, uint32_t nd, Word* w, uint32_t nw) {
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

}  // namespace

bool PackDigits(const uint32_t* d, uint32_t nd, Word* w, uint32_t nw) {
  const uint32_t needed = WordsForDigits(nd);
  if (nw < needed) return PackStreaming(d, nd, w, nw);
  // Blocks of 64 digits fill exactly 31 words; the rest starts on a word boundary.
  const uint32_t* digits = d;
  Word* out = w;
  uint32_t rest = nd;
  for (; rest >= kBlockDigits; rest -= kBlockDigits) {
    PackExact<kBlockDigits>(digits, out);
    digits += kBlockDigits;
    out += kBlockWords;
  }
  if (rest > 0 && !PackCommonCount(digits, rest, out)) {
    PackStreaming(digits, rest, out, WordsForDigits(rest));
  }
  for (uint32_t k = needed; k < nw; ++k) w[k] = 0;
  return true;
}

namespace {

// d[0 .. ND-1] := the value of w[0 .. WordsForDigits(ND)-1], the count fixed at compile time.
template <uint32_t ND>
void UnpackExact(const Word* w, uint32_t* d) {
  Word pending = 0;
  uint32_t have = 0;
  uint32_t next = 0;
  _Pragma("GCC unroll 64") for (uint32_t i = 0; i < ND; ++i) {
    if (have >= kDigitBits) {
      d[i] = static_cast<uint32_t>(pending & kDigitMask);
      pending >>= kDigitBits;
      have -= kDigitBits;
    } else {
      const Word word = w[next++];
      d[i] = static_cast<uint32_t>((pending | word << have) & kDigitMask);
      pending = word >> (kDigitBits - have);
      have += kWordBits - kDigitBits;
    }
  }
}

// Unpacks the digit counts of the usual operand sizes with UnpackExact, when w holds the
// words they read; false for others.
bool UnpackCommonCount(const Word* w, uint32_t nw, uint32_t* d, uint32_t nd) {
  if (nw < WordsForDigits(nd)) return false;
  return RunForCommonCount(nd, [&](auto ND) { UnpackExact<decltype(ND)::value>(w, d); });
}

// UnpackWords for any counts, one digit at a time.
void UnpackStreaming(const Word* w, uint32_t nw, uint32_t* d, uint32_t nd) {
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

}  // namespace

void UnpackWords(const Word* w, uint32_t nw, uint32_t* d, uint32_t nd) {
  if (nw < WordsForDigits(nd)) {
    UnpackStreaming(w, nw, d, nd);
    return;
  }
  // Blocks of 31 words give exactly 64 digits; the rest starts on a word boundary.
  for (; nd >= kBlockDigits; nd -= kBlockDigits, nw -= kBlockWords) {
    UnpackExact<kBlockDigits>(w, d);
    w += kBlockWords;
    d += kBlockDigits;
  }
  if (nd > 0 && !UnpackCommonCount(w, nw, d, nd)) UnpackStreaming(w, nw, d, nd);
}

}  // namespace velmorax::words
