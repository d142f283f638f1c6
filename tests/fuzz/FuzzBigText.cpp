// The decimal and binary text forms of TBigInt against GMP: any text is either refused with
// EConvertError exactly when the contract says so, or read as GMP reads it, and every value
// read writes back to the same text in both forms.
#include "FuzzSupport.h"

using namespace velmorax;
using namespace velmorax::fuzz;

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

void CheckDecimal(const std::string& text) {
  // The contract's reading: leading characters other than '-' and digits are skipped, one
  // '-' gives the sign, and the rest must be one or more digits.
  size_t start = 0;
  while (start < text.size() && text[start] != '-' && !IsDigit(text[start])) ++start;
  const bool negative = start < text.size() && text[start] == '-';
  const std::string digits = text.substr(start + (negative ? 1 : 0));
  bool expectParsed = !digits.empty();
  for (char c : digits) expectParsed = expectParsed && IsDigit(c);

  TBigInt a;
  bool parsed = true;
  try {
    DecimalStringToBig(text, a);
  } catch (const EConvertError&) {
    parsed = false;
  }
  FUZZ_CHECK(parsed == expectParsed, "DecimalStringToBig accepts exactly digit texts: " + text);
  if (!parsed) return;
  FUZZ_CHECK(BigIsNormalForm(a), "normal form after DecimalStringToBig");

  TMpz expected;
  mpz_set_str(expected.get(), digits.c_str(), 10);
  const std::string expectedText = (negative ? "-" : "") + GmpDecimal(expected.get());
  FUZZ_CHECK(Decimal(a) == expectedText, "decimal round trip: " + text);

  std::string binary;
  BigToBinaryString(a, binary);
  char* gmpBinary = mpz_get_str(nullptr, 2, expected.get());
  FUZZ_CHECK(binary == gmpBinary, "binary text of a decimal value: " + text);
  free(gmpBinary);
  TBigInt back;
  BinaryStringToBig(binary, back);
  FUZZ_CHECK(Decimal(back) == GmpDecimal(expected.get()), "binary round trip: " + text);
}

void CheckBinary(const std::string& text) {
  // Any character other than '1' is a 0 digit.
  std::string digits = "0";
  for (char c : text) digits += c == '1' ? '1' : '0';
  TMpz expected;
  mpz_set_str(expected.get(), digits.c_str(), 2);
  TBigInt a;
  BinaryStringToBig(text, a);
  FUZZ_CHECK(BigIsNormalForm(a) && a.Sign == 1, "normal form after BinaryStringToBig");
  FUZZ_CHECK(Decimal(a) == GmpDecimal(expected.get()), "BinaryStringToBig against GMP");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckDecimal(text);
  CheckBinary(text);
  return 0;
}
