// Binary text of integers, and ordinary text taken as bytes: the octet table, its entries
// for the characters of a text, and a text's character codes read as one number.
#include <string>
#include <utility>

#include "BigIntChecks.h"
#include "BigLimbs.h"
#include "velmorax/BigInt.h"

namespace velmorax {

using limbs::kDigitBits;

namespace {

constexpr uint32_t kOctetBits = 8;

// The octet table has entries for codes 0 .. 255 only; any other character stands in as
// '?', so that no code can index outside it.
uint32_t OctetOf(char16_t c) {
  return c > 0xFF ? uint32_t{'?'} : uint32_t{c};
}

// Collects bits, least significant first, into base-2^31 digits of a.
class DigitBitWriter {
 public:
  DigitBitWriter(TBigInt& a, size_t bitCount) : a_(a) {
    const size_t n = bitCount == 0 ? 1 : (bitCount + kDigitBits - 1) / kDigitBits;
    a_.Limbs.assign(n + 1, 0u);
    a_.Limbs[0] = static_cast<uint32_t>(n);
    digit_ = a_.Limbs.data() + 1;
  }

  void PushOne() {
    *digit_ |= 1u << bit_;
    Advance();
  }
  void PushZero() { Advance(); }

 private:
  void Advance() {
    if (++bit_ == kDigitBits) {
      bit_ = 0;
      ++digit_;
    }
  }

  TBigInt& a_;
  uint32_t* digit_;
  uint32_t bit_ = 0;
};

}  // namespace

void BinaryStringToBig(const std::string& text, TBigInt& a) {
  size_t start = 0;
  while (text.size() - start > 1 && text[start] == '0') ++start;
  {
    DigitBitWriter writer(a, text.size() - start);
    for (size_t i = text.size(); i-- > start;) {
      if (text[i] == '1') {
        writer.PushOne();
      } else {
        writer.PushZero();
      }
    }
  }
  // Characters other than '0' and '1' ahead of the first '1' take digit positions without
  // adding value; trimming keeps the record in normal form all the same.
  limbs::TrimFrom(a, a.Limbs[0]);
  a.Sign = 1;
  VELMORAX_CHECK_NORMAL(a);
}

void BigToBinaryString(const TBigInt& a, std::string& text) {
  uint32_t n = a.Limbs.empty() ? 0 : a.Limbs[0];
  while (n > 0 && a.Limbs[n] == 0) --n;
  if (n == 0) {
    text.assign(1, '0');
    return;
  }
  const uint32_t top = a.Limbs[n];
  uint32_t topBits = 0;
  while (topBits < kDigitBits && (top >> topBits) != 0) ++topBits;
  text.assign(topBits + static_cast<size_t>(n - 1) * kDigitBits, '0');
  size_t position = text.size();
  for (uint32_t i = 1; i <= n; ++i) {
    const uint32_t digit = a.Limbs[i];
    const uint32_t bits = i == n ? topBits : kDigitBits;
    for (uint32_t j = 0; j < bits; ++j) {
      text[--position] = static_cast<char>('0' + ((digit >> j) & 1u));
    }
  }
}

void TextToBinaryString(const std::u16string& text, std::string& result) {
  result.assign(text.size() * kOctetBits, '0');
  size_t position = 0;
  for (char16_t c : text) {
    const uint32_t octet = OctetOf(c);
    for (uint32_t k = kOctetBits; k-- > 0;) {
      result[position++] = static_cast<char>('0' + ((octet >> k) & 1u));
    }
  }
}

void TextToBig(const std::u16string& text, TBigInt& a) {
  {
    DigitBitWriter writer(a, text.size() * kOctetBits);
    for (size_t i = text.size(); i-- > 0;) {
      const uint32_t octet = OctetOf(text[i]);
      for (uint32_t k = 0; k < kOctetBits; ++k) {
        if ((octet >> k) & 1u) {
          writer.PushOne();
        } else {
          writer.PushZero();
        }
      }
    }
  }
  // Leading zero octets (code 0) add digit positions but no value.
  limbs::TrimFrom(a, a.Limbs[0]);
  a.Sign = 1;
  VELMORAX_CHECK_NORMAL(a);
}

void BuildOctetTable(TOctetTable& table) {
  // Every text of eight "0"/"1" characters, the first varying slowest, filed under its value.
  for (uint32_t index = 0; index < table.size(); ++index) {
    std::string octet(kOctetBits, '0');
    for (uint32_t k = 0; k < kOctetBits; ++k) {
      if ((index >> (kOctetBits - 1 - k)) & 1u) octet[k] = '1';
    }
    uint16_t value = 0;
    BinaryOctetToByte(value, octet);
    table[value] = std::move(octet);
  }
}

void BinaryOctetToByte(uint16_t& v, const std::string& text) {
  v = 0;
  for (size_t k = 0; k < kOctetBits && k < text.size(); ++k) {
    if (text[k] == '1') v = static_cast<uint16_t>(v | (1u << (kOctetBits - 1 - k)));
  }
}

}  // namespace velmorax
