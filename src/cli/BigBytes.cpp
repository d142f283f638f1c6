#include "BigBytes.h"

namespace velmorax {

// The conversions go through the core's binary text: one character per bit costs nothing
// next to the curve arithmetic and needs no knowledge of the digit layout.

size_t BigBitLength(const TBigInt& a) {
  std::string binary;
  BigToBinaryString(a, binary);
  return binary == "0" ? 0 : binary.size();
}

void BytesToBig(const std::string& bytes, TBigInt& value) {
  std::string binary;
  binary.reserve(bytes.size() * 8);
  for (const char c : bytes) {
    const auto octet = static_cast<unsigned char>(c);
    for (int bit = 7; bit >= 0; --bit) binary += ((octet >> bit) & 1) != 0 ? '1' : '0';
  }
  BinaryStringToBig(binary, value);
}

void BigToBytes(const TBigInt& value, size_t width, std::string& bytes, bool& ok) {
  bytes.clear();
  std::string binary;
  BigToBinaryString(value, binary);
  if (binary == "0") binary.clear();
  ok = binary.size() <= width * 8;
  if (!ok) return;
  binary.insert(0, width * 8 - binary.size(), '0');
  bytes.assign(width, '\0');
  for (size_t i = 0; i < binary.size(); ++i) {
    if (binary[i] == '1') bytes[i / 8] = static_cast<char>(bytes[i / 8] | (0x80 >> (i % 8)));
  }
}

void BigToMinimalBytes(const TBigInt& value, std::string& bytes) {
  const size_t bits = BigBitLength(value);
  bool ok = false;
  BigToBytes(value, bits == 0 ? 1 : (bits + 7) / 8, bytes, ok);
}

}  // namespace velmorax
