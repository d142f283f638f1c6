// Decimal text of integers: reading (with the run time's conversion of a digit group and
// its conversion error) and writing, and the base-10000 halving step of the reader.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "BigIntChecks.h"
#include "BigLimbs.h"
#include "velmorax/BigInt.h"

namespace velmorax {

using limbs::kDigitBits;
using limbs::kDigitMask;

namespace {

constexpr uint32_t kGroupBase = 10000;             // one decimal group of four digits
constexpr uint64_t kGroupPairBase = 100000000;     // two groups, folded in at once
constexpr uint32_t kOutputChunkBase = 1000000000;  // nine decimal digits, below 2^31
constexpr size_t kOutputChunkDigits = 9;

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// The run time's text-to-integer conversion as the reader uses it: one to four decimal
// digits and nothing else. Blanks, signs and hexadecimal prefixes are refused, so every
// group that is not plain digits raises the same error.
uint32_t DigitGroupToInteger(std::string_view group) {
  bool valid = !group.empty() && group.size() <= 4;
  uint32_t value = 0;
  for (char c : group) {
    if (!IsDecimalDigit(c)) valid = false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (!valid) {
    throw EConvertError("''" + std::string(group) + "'' is not a valid integer value");
  }
  return value;
}

// The start of the last four characters of text[start, end), or start when there are no
// more than four. Characters are counted in UTF-8, so an error names the same group for a
// non-ASCII text as a reader of characters would; any other byte counts as one character.
size_t FourCharactersBack(std::string_view text, size_t start, size_t end) {
  const auto continues = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  size_t i = end;
  for (int characters = 0; characters < 4 && i > start;) {
    --i;
    if (!continues(text[i])) ++characters;
  }
  return i;
}

// Base-10000 groups (least significant first) to base-2^31 digits (least significant
// first, at least one), by Horner's rule over pairs of groups from the top.
std::vector<uint32_t> GroupsToDigits(const std::vector<uint32_t>& groups) {
  std::vector<uint32_t> digits;
  digits.reserve(groups.size() * 14 / 31 + 2);  // 10000^g < 2^(14 g)
  digits.push_back(0);
  auto multiplyAdd = [&digits](uint64_t factor, uint64_t addend) {
    uint64_t carry = addend;
    for (uint32_t& d : digits) {
      const uint64_t t = d * factor + carry;
      d = static_cast<uint32_t>(t) & kDigitMask;
      carry = t >> kDigitBits;
    }
    if (carry != 0) digits.push_back(static_cast<uint32_t>(carry));
  };
  size_t i = groups.size();
  if (i % 2 == 1) {
    --i;
    multiplyAdd(kGroupBase, groups[i]);
  }
  while (i > 0) {
    i -= 2;
    multiplyAdd(kGroupPairBase, uint64_t{groups[i + 1]} * kGroupBase + groups[i]);
  }
  return digits;
}

}  // namespace

void DecimalStringToBig(const std::string& text, TBigInt& a) {
  const size_t length = text.size();
  size_t start = 0;
  while (length - start > 1 && text[start] != '-' && !IsDecimalDigit(text[start])) ++start;
  const bool negative = start < length && text[start] == '-';
  if (negative) ++start;
  while (length - start > 1 && text[start] == '0') ++start;

  // Groups of four are cut from the right and converted in that order, so the error names
  // the rightmost bad group; an empty digit part is one empty group. Everything is checked
  // before a is written, so a failed read leaves a as it was.
  std::vector<uint32_t> groups;
  groups.reserve((length - start) / 4 + 1);
  const std::string_view view(text);
  size_t end = length;
  for (;;) {
    const size_t groupStart = FourCharactersBack(view, start, end);
    groups.push_back(DigitGroupToInteger(view.substr(groupStart, end - groupStart)));
    if (groupStart == start) break;
    end = groupStart;
  }

  const std::vector<uint32_t> digits = GroupsToDigits(groups);
  const auto n = static_cast<uint32_t>(digits.size());
  a.Limbs.resize(static_cast<size_t>(n) + 1);
  a.Limbs[0] = n;
  std::copy(digits.begin(), digits.end(), a.Limbs.begin() + 1);
  limbs::TrimFrom(a, n);
  a.Sign = negative ? 0 : 1;
  VELMORAX_CHECK_NORMAL(a);
}

void BigToDecimalString(const TBigInt& a, std::string& text) {
  const uint32_t n = a.Limbs.empty() ? 0 : a.Limbs[0];
  std::vector<uint32_t> work;
  if (n > 0) work.assign(a.Limbs.begin() + 1, a.Limbs.begin() + 1 + n);
  uint32_t top = n;
  while (top > 0 && work[top - 1] == 0) --top;

  // Nine decimal digits at a time, least significant first; the division by a constant
  // compiles to a multiplication.
  std::vector<uint32_t> chunks;
  chunks.reserve(static_cast<size_t>(top) * 31 / 29 + 1);
  while (top > 0) {
    uint64_t rest = 0;
    for (uint32_t i = top; i-- > 0;) {
      const uint64_t t = (rest << kDigitBits) | work[i];
      work[i] = static_cast<uint32_t>(t / kOutputChunkBase);
      rest = t % kOutputChunkBase;
    }
    chunks.push_back(static_cast<uint32_t>(rest));
    while (top > 0 && work[top - 1] == 0) --top;
  }
  if (chunks.empty()) chunks.push_back(0);

  std::string topChunk = std::to_string(chunks.back());
  const size_t sign = a.Sign == 0 ? 1 : 0;
  text.assign(sign + topChunk.size() + (chunks.size() - 1) * kOutputChunkDigits, '0');
  if (sign != 0) text[0] = '-';
  text.replace(sign, topChunk.size(), topChunk);
  size_t position = text.size();
  for (size_t c = 0; c + 1 < chunks.size(); ++c) {
    uint32_t chunk = chunks[c];
    for (size_t k = 0; k < kOutputChunkDigits; ++k) {
      text[--position] = static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
}

void DecimalLimbsDivSmall(TBigInt& a, uint32_t d, uint16_t& r) {
  r = 0;
  if (d == 0) return;
  uint32_t g = a.Limbs[0];
  uint32_t* groups = a.Limbs.data();
  uint32_t rest = 0;
  for (uint32_t i = g; i >= 1; --i) {
    const uint32_t t = rest * kGroupBase + groups[i];
    groups[i] = t / d;
    rest = t % d;
  }
  r = static_cast<uint16_t>(rest);
  const uint32_t before = g;
  while (g > 1 && groups[g] == 0) --g;
  if (g != before) {
    a.Limbs.resize(static_cast<size_t>(g) + 1);
    a.Limbs[0] = g;
  }
}

}  // namespace velmorax
