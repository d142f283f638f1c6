/*
 * Decodes UTF-8 into UTF-16 one sequence at a time. ASCII bytes pass straight through. Any other
 * lead byte is looked up for its sequence length and allowed second-byte range, the remaining
 * bytes must be continuations, and the bits are assembled and split into a surrogate pair above
 * U+FFFF. Decoding stops at the first malformed sequence and records its offset.
 */
#include "Utf8.h"

#include <cstdint>

namespace velmorax {

namespace {

bool IsContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// For a lead byte: the sequence length and the allowed range of the second byte, which is
// where overlong forms, surrogates and values beyond U+10FFFF are told apart (RFC 3629).
struct TLeadRule {
  int Length;
  uint8_t SecondLow;
  uint8_t SecondHigh;
};

// Lead bytes C0, C1, F5 to FF and bare continuations get no rule and are rejected. The narrowed
// second ranges exclude overlongs (E0, F0), surrogates (ED) and values beyond U+10FFFF (F4).
bool LeadRule(uint8_t lead, TLeadRule& rule) {
  if (lead >= 0xC2 && lead <= 0xDF)
    rule = {2, 0x80, 0xBF};
  else if (lead == 0xE0)
    rule = {3, 0xA0, 0xBF};
  else if (lead == 0xED)
    rule = {3, 0x80, 0x9F};
  else if (lead >= 0xE1 && lead <= 0xEF)
    rule = {3, 0x80, 0xBF};
  else if (lead == 0xF0)
    rule = {4, 0x90, 0xBF};
  else if (lead >= 0xF1 && lead <= 0xF3)
    rule = {4, 0x80, 0xBF};
  else if (lead == 0xF4)
    rule = {4, 0x80, 0x8F};
  else
    return false;
  return true;
}

}  // namespace

void DecodeUtf8(const std::string& bytes, std::u16string& text, bool& ok, size_t& badOffset) {
  text.clear();
  text.reserve(bytes.size());
  ok = true;
  badOffset = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    if (lead < 0x80) {
      text.push_back(lead);
      ++i;
      continue;
    }
    TLeadRule rule;
    // Length is checked before any byte is read, so a sequence truncated at the end is rejected
    // rather than read past.
    bool valid = LeadRule(lead, rule) && i + rule.Length <= bytes.size();
    if (valid) {
      const auto second = static_cast<uint8_t>(bytes[i + 1]);
      valid = second >= rule.SecondLow && second <= rule.SecondHigh;
      for (int k = 2; k < rule.Length && valid; ++k) {
        valid = IsContinuation(static_cast<uint8_t>(bytes[i + k]));
      }
    }
    if (!valid) {
      ok = false;
      badOffset = i;
      return;
    }
    // This mask keeps the lead's payload bits. Length 2 gives 0xFF >> 3 = 0x1F (5 bits), length 3
    // gives 0x0F, and length 4 gives 0x07.
    uint32_t codePoint = lead & (0xFF >> (rule.Length + 1));
    for (int k = 1; k < rule.Length; ++k) {
      codePoint = (codePoint << 6) | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
    }
    // For example, U+1F600 minus 0x10000 is 0xF600. That gives a high unit of 0xD800 + 0x3D =
    // 0xD83D and a low unit of 0xDC00 + 0x200 = 0xDE00.
    if (codePoint > 0xFFFF) {
      codePoint -= 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(codePoint));
    }
    i += rule.Length;
  }
}

}  // namespace velmorax
