// Text forms of integers: decimal reading and writing with their conversion errors, binary
// text, the octet table and text taken as bytes, plus the record's storage operations.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "GmpOracle.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

using testing::FromDecimal;
using testing::FromSignedDecimal;
using testing::SignedText;

// The text in double quotes, with quotes, backslashes and bytes outside printable ASCII
// escaped, so that a case prints on one readable line.
std::string Quoted(const std::string& text) {
  // Hex digits for the \xNN escapes. A byte 0xC3 gives kHex[0xC3 >> 4] = 'C' and kHex[0xC3 & 0xF]
  // = '3', so it prints as \xC3.
  static const char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  // Reading each byte as unsigned char keeps bytes from 0x80 up in the range 128..255. Without it,
  // the ch >= 0x7F test would miss them where char is signed, and the kHex indices could go
  // negative.
  for (const unsigned char ch : text) {
    // A quote or backslash gets a backslash ahead of it, so an escaped \x in the output cannot be
    // mistaken for literal text.
    if (ch == '"' || ch == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(ch);
    } else if (ch < 0x20 || ch >= 0x7F) {
      quoted += "\\x";
      quoted += kHex[ch >> 4];
      quoted += kHex[ch & 0xF];
    } else {
      quoted += static_cast<char>(ch);
    }
  }
  return quoted + "\"";
}

// Names each instance of a parameterised suite after its case.
constexpr auto kCaseName = [](const auto& info) { return info.param.name; };

// ---------------------------------------------------------------------------------------
// Decimal text
// ---------------------------------------------------------------------------------------

struct DecimalReadCase {
  std::string name;
  std::string text;
  std::string value;  // signed, "-0" for a zero with Sign 0
};

// Google Test finds this PrintTo by argument-dependent lookup and uses it to show the parameter
// when a case fails, in place of a raw byte dump of the struct.
void PrintTo(const DecimalReadCase& c, std::ostream* os) {
  *os << Quoted(c.text) << " reads as " << c.value;
}

class DecimalReadTest : public ::testing::TestWithParam<DecimalReadCase> {};

// The value alone is not enough: the record must also meet BigIsNormalForm, so no read may leave a
// zero top digit or a stale word count.
TEST_P(DecimalReadTest, GivesTheWrittenNumberInNormalForm) {
  TBigInt a;
  DecimalStringToBig(GetParam().text, a);
  EXPECT_EQ(SignedText(a), GetParam().value);
  EXPECT_TRUE(BigIsNormalForm(a));
}

// The reader skips any junk before the first sign or digit ("abc-12" gives -12, "x5" gives 5) and
// takes one '+' or '-'. "-0" keeps the negative sign on a zero. The 9999, 10000 and 100000001
// cases cross the edges of the four-digit groups.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalReadTest,
    ::testing::Values(DecimalReadCase{"Zero", "0", "0"}, DecimalReadCase{"MinusZero", "-0", "-0"},
                      DecimalReadCase{"MinusZeros", "-000", "-0"},
                      DecimalReadCase{"Zeros", "0000", "0"},
                      DecimalReadCase{"LeadingZeros", "000123", "123"},
                      DecimalReadCase{"SpaceAndPlusAhead", " +42", "42"},
                      DecimalReadCase{"MinusAndLeadingZeros", "-007", "-7"},
                      DecimalReadCase{"JunkAheadOfMinus", "abc-12", "-12"},
                      DecimalReadCase{"JunkAheadOfDigit", "x5", "5"},
                      DecimalReadCase{"OneFullGroup", "9999", "9999"},
                      DecimalReadCase{"TwoGroups", "10000", "10000"},
                      DecimalReadCase{"ThreeGroups", "100000001", "100000001"},
                      DecimalReadCase{"Two31Minus1", "2147483647", "2147483647"},
                      DecimalReadCase{"Two31", "2147483648", "2147483648"},
                      DecimalReadCase{"MinusTwo62", "-4611686018427387904", "-4611686018427387904"},
                      DecimalReadCase{"ThirtyDigits", "123456789012345678901234567890",
                                      "123456789012345678901234567890"}),
    kCaseName);

TEST(DecimalRead, DigitCountFollowsThe31BitBoundary) {
  TBigInt a;
  DecimalStringToBig("2147483647", a);
  // Limbs[0] holds the count of base-2^31 digits, and the digits follow lowest first. 2^31 - 1
  // still fits in one digit.
  EXPECT_EQ(a.Limbs, (std::vector<uint32_t>{1, 2147483647}));
  DecimalStringToBig("2147483648", a);
  // 2^31 needs a second digit: the low digit is 0 and the high digit is 1, so the count becomes 2.
  EXPECT_EQ(a.Limbs, (std::vector<uint32_t>{2, 0, 1}));
}

// The record starts with a negative number of many digits. Reading "7" must shrink the count to 1,
// drop the old words and set Sign to 1, because in these records a negative number has Sign 0.
TEST(DecimalRead, ReplacesWhateverTheRecordHeld) {
  TBigInt a = FromDecimal("-98765432109876543210987654321098765432109876543210");
  DecimalStringToBig("7", a);
  EXPECT_EQ(a.Limbs, (std::vector<uint32_t>{1, 7}));
  EXPECT_EQ(a.Sign, 1);
}

struct DecimalErrorCase {
  std::string name;
  std::string text;
  std::string message;
};

void PrintTo(const DecimalErrorCase& c, std::ostream* os) {
  *os << Quoted(c.text) << " is rejected with " << Quoted(c.message);
}

class DecimalReadErrorTest : public ::testing::TestWithParam<DecimalErrorCase> {};

TEST_P(DecimalReadErrorTest, RaisesTheConversionErrorNamingTheRejectedGroup) {
  // The record starts as -31, so the check after the catch can show that a rejected text leaves
  // the record untouched.
  TBigInt a = FromDecimal("-31");
  try {
    DecimalStringToBig(GetParam().text, a);
    FAIL() << "no conversion error for \"" << GetParam().text << "\"";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), GetParam().message.c_str());
  }
  // A failed read leaves the record as it was.
  EXPECT_EQ(SignedText(a), "-31");
  EXPECT_TRUE(BigIsNormalForm(a));
}

// The text after any sign is cut into four-character groups from the right, and the message names
// the rightmost bad group inside doubled single quotes. For example, "1a34567b" splits into "1a34"
// and "567b" and names "567b", while "12345 6789" splits into "12", "345 " and "6789" and names
// "345 ".
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalReadErrorTest,
    ::testing::Values(
        DecimalErrorCase{"Empty", "", "'''' is not a valid integer value"},
        DecimalErrorCase{"DashAlone", "-", "'''' is not a valid integer value"},
        DecimalErrorCase{"JunkEndingInDash", "ab-", "'''' is not a valid integer value"},
        DecimalErrorCase{"Letters", "abc", "''c'' is not a valid integer value"},
        DecimalErrorCase{"OneLetter", "a", "''a'' is not a valid integer value"},
        DecimalErrorCase{"Spaces", "  ", "'' '' is not a valid integer value"},
        DecimalErrorCase{"DashAndLetter", "-a", "''a'' is not a valid integer value"},
        // Only one '-' is consumed; the run time's conversion takes no sign either.
        DecimalErrorCase{"TwoDashes", "--5", "''-5'' is not a valid integer value"},
        DecimalErrorCase{"DashAndPlus", "-+5", "''+5'' is not a valid integer value"},
        DecimalErrorCase{"HexPrefix", "0x1F", "''x1F'' is not a valid integer value"},
        DecimalErrorCase{"TrailingSpace", "12 ", "''12 '' is not a valid integer value"},
        // Groups are cut from the right and the rightmost bad one is named.
        DecimalErrorCase{"DashInsideTheLowGroup", "12-34", "''2-34'' is not a valid integer value"},
        DecimalErrorCase{"SpaceInTheTopGroup", "1 2345", "''1 '' is not a valid integer value"},
        DecimalErrorCase{"BadLowAndTopGroups", "1a34567b", "''567b'' is not a valid integer value"},
        DecimalErrorCase{"BadTopGroup", "1a345678", "''1a34'' is not a valid integer value"},
        DecimalErrorCase{"SpaceInTheMiddleGroup", "12345 6789",
                         "''345 '' is not a valid integer value"},
        DecimalErrorCase{"NonAsciiLetter", "5\xC3\xA9",
                         "''5\xC3\xA9'' is not a valid integer value"},
        // Groups are cut by UTF-8 characters, not bytes.
        DecimalErrorCase{"NonAsciiLetterEndsALongText", "12345\xC3\xA9",
                         "''345\xC3\xA9'' is not a valid integer value"},
        DecimalErrorCase{"ThreeByteCharacterInTheLowGroup",
                         "12\xE2\x82\xAC"
                         "345",
                         "''\xE2\x82\xAC"
                         "345'' is not a valid integer value"}),
    kCaseName);

// Callers that catch std::runtime_error also catch EConvertError.
TEST(DecimalRead, ErrorIsARuntimeError) {
  TBigInt a;
  EXPECT_THROW(DecimalStringToBig("", a), std::runtime_error);
}

struct DecimalWriteCase {
  std::string name;
  std::string number;  // FromSignedDecimal form
  std::string text;
};

void PrintTo(const DecimalWriteCase& c, std::ostream* os) {
  *os << c.number << " writes as " << Quoted(c.text);
}

class DecimalWriteTest : public ::testing::TestWithParam<DecimalWriteCase> {};

TEST_P(DecimalWriteTest, WritesDigitsWithoutLeadingZerosAndMinusForSignZero) {
  const TBigInt a = FromSignedDecimal(GetParam().number);
  // The text starts as "stale", so a writer that appended instead of replacing would fail every
  // case.
  std::string text = "stale";
  BigToDecimalString(a, text);
  EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, DecimalWriteTest,
    ::testing::Values(DecimalWriteCase{"Zero", "0", "0"}, DecimalWriteCase{"MinusZero", "-0", "-0"},
                      DecimalWriteCase{"MinusSeven", "-7", "-7"},
                      DecimalWriteCase{"TwoGroups", "10000", "10000"},
                      DecimalWriteCase{"InnerZeroGroup", "100000001", "100000001"},
                      DecimalWriteCase{"TenToThe9", "1000000000", "1000000000"},
                      DecimalWriteCase{"MinusTenToThe27", "-1000000000000000000000000000",
                                       "-1000000000000000000000000000"},
                      DecimalWriteCase{"Two31", "2147483648", "2147483648"}),
    kCaseName);

// A read followed by a write must give back the exact text, including "-0" and texts of more than
// a thousand digits that span hundreds of groups and many 31-bit digits.
TEST(DecimalText, ReadThenWriteGivesBackTheText) {
  const std::vector<std::string> texts = {
      "0",
      "-0",
      "1",
      "-1",
      "9999",
      "10000",
      "100000001",
      "123456789012345678901234567890",
      "-999999999999999999999999999999999999999999999999999999999999",
      "1" + std::string(1200, '0'),
      "-" + std::string(1233, '9')};
  for (const std::string& text : texts) {
    TBigInt a;
    DecimalStringToBig(text, a);
    std::string back;
    BigToDecimalString(a, back);
    EXPECT_EQ(back, text);
  }
}

// Writing works on its own copy. The source record's words and sign must be the same afterwards,
// even though converting to decimal means dividing the magnitude down.
TEST(DecimalText, WritingDoesNotAlterTheSource) {
  const TBigInt original = FromDecimal("-340282366920938463463374607431768211457");
  TBigInt a = original;
  std::string text;
  BigToDecimalString(a, text);
  EXPECT_EQ(a.Limbs, original.Limbs);
  EXPECT_EQ(a.Sign, original.Sign);
}

// The staging record holds its group count in Limbs[0], then base-10000 groups lowest first.
// Division runs from the top group down, carrying each remainder times 10000 into the next group.
TEST(DecimalLimbsDivSmall, HalvesTheBase10000StagingAndTrimsIt) {
  TBigInt staging;
  uint16_t r = 9;
  staging.Limbs = {2, 5678, 1234};  // 12345678
  // 12345678 is {5678, 1234}. The top group 1234 / 2 = 617 with remainder 0, then 5678 / 2 = 2839,
  // which gives {2839, 617} and r = 0.
  DecimalLimbsDivSmall(staging, 2, r);
  EXPECT_EQ(staging.Limbs, (std::vector<uint32_t>{2, 2839, 617}));
  EXPECT_EQ(r, 0);

  // 1 / 2 = 0 with remainder 1, then (1 * 10000 + 0) / 2 = 5000. The zero top group is dropped and
  // the count falls to 1.
  staging.Limbs = {2, 0, 1};  // 10000: the top group empties and goes
  DecimalLimbsDivSmall(staging, 2, r);
  EXPECT_EQ(staging.Limbs, (std::vector<uint32_t>{1, 5000}));
  EXPECT_EQ(r, 0);

  // The groups are {1, 0, 1}. First 1 / 3 = 0 with remainder 1, then 10000 / 3 = 3333 with
  // remainder 1, then 10001 / 3 = 3333 with remainder 2. The zero top group is trimmed and r = 2.
  staging.Limbs = {3, 1, 0, 1};  // 100000001 by 3
  DecimalLimbsDivSmall(staging, 3, r);
  EXPECT_EQ(staging.Limbs, (std::vector<uint32_t>{2, 3333, 3333}));
  EXPECT_EQ(r, 2);

  // A lone group that becomes 0 stays as {1, 0}. The count never falls below 1.
  staging.Limbs = {1, 1};
  DecimalLimbsDivSmall(staging, 2, r);
  EXPECT_EQ(staging.Limbs, (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(r, 1);

  staging.Limbs = {1, 77};
  // A divisor of 0 divides nothing. The staging record stays as it was and r is set to 0.
  DecimalLimbsDivSmall(staging, 0, r);
  EXPECT_EQ(staging.Limbs, (std::vector<uint32_t>{1, 77}));
  EXPECT_EQ(r, 0);
}

// ---------------------------------------------------------------------------------------
// Binary text
// ---------------------------------------------------------------------------------------

TEST(BinaryWrite, GivesTheMagnitudeWithTheBitLength) {
  struct Case {
    std::string number;
    std::string binary;
  };
  // The sign is dropped, so -5 and 5 both give "101". 2^31 needs 32 digits, one more than 2^31 -
  // 1.
  const std::vector<Case> cases = {
      {"0", "0"},
      {"-0", "0"},
      {"5", "101"},
      {"-5", "101"},
      {"2147483647", std::string(31, '1')},
      {"2147483648", "1" + std::string(31, '0')},
      {"4611686018427387904", "1" + std::string(62, '0')},
  };
  for (const Case& c : cases) {
    std::string text = "stale";
    BigToBinaryString(FromSignedDecimal(c.number), text);
    EXPECT_EQ(text, c.binary) << c.number;
  }
}

// Every read gives Sign 1, whatever the record held before. Empty and all-zero texts give the
// normal zero {1, 0}.
TEST(BinaryRead, GivesAPositiveNumberInNormalForm) {
  struct Case {
    std::string binary;
    std::vector<uint32_t> limbs;
  };
  const std::vector<Case> cases = {
      {"", {1, 0}},
      {"0", {1, 0}},
      {"0000000", {1, 0}},
      {"0000101", {1, 5}},
      {std::string(31, '1'), {1, 2147483647}},
      {std::string(32, '1'), {2, 2147483647, 1}},
      {"1" + std::string(31, '0'), {2, 0, 1}},
      {"1" + std::string(62, '0'), {3, 0, 0, 1}},
      // Any character other than '1' is a 0 digit.
      {"1x1", {1, 5}},
      {"x1", {1, 1}},
      // Junk ahead of the first '1' takes digit positions but no value.
      {std::string(40, 'x') + "1", {1, 1}},
      {std::string(70, '2'), {1, 0}},
  };
  for (const Case& c : cases) {
    // Each case starts from a long negative record, so leftover words or a leftover Sign 0 would
    // show up in the checks.
    TBigInt a = FromDecimal("-123456789012345678901234567890");
    BinaryStringToBig(c.binary, a);
    EXPECT_EQ(a.Limbs, c.limbs) << c.binary;
    EXPECT_EQ(a.Sign, 1) << c.binary;
    EXPECT_TRUE(BigIsNormalForm(a)) << c.binary;
  }
}

// ---------------------------------------------------------------------------------------
// Octets and text taken as bytes
// ---------------------------------------------------------------------------------------

TEST(BinaryOctetToByte, ReadsTheFirstEightCharactersWithOnlyOneCounting) {
  struct Case {
    std::string text;
    uint16_t value;
  };
  // The first eight characters are read with the highest bit first, and only '1' sets a bit.
  // "1x1y1z1w" is 10101010 = 170. "111" is 11100000 = 224, because missing places count as 0.
  // "000000011111" reads only 00000001 = 1.
  const std::vector<Case> cases = {{"10000000", 128},
                                   {"11111111", 255},
                                   {"00000000", 0},
                                   {"00000001", 1},
                                   {"1x1y1z1w", 170},
                                   {"111", 224},
                                   {"", 0},
                                   {"000000011111", 1},
                                   {"2222222"
                                    "1",
                                    1}};
  for (const Case& c : cases) {
    // v starts at 999, so a result that merged with the old value instead of replacing it would
    // show.
    uint16_t v = 999;
    BinaryOctetToByte(v, c.text);
    EXPECT_EQ(v, c.value) << c.text;
  }
}

// Each entry is exactly eight characters, highest bit first, with leading zeros kept. For example,
// 97 is 01100001.
TEST(OctetTable, EntryVHoldsTheEightBinaryDigitsOfV) {
  TOctetTable table;
  BuildOctetTable(table);
  EXPECT_EQ(table[0], "00000000");
  EXPECT_EQ(table[1], "00000001");
  EXPECT_EQ(table[97], "01100001");
  EXPECT_EQ(table[128], "10000000");
  EXPECT_EQ(table[255], "11111111");
  for (uint32_t v = 0; v < 256; ++v) {
    ASSERT_EQ(table[v].size(), 8u);
    EXPECT_EQ(std::stoul(table[v], nullptr, 2), v);
  }
}

TEST(TextToBinaryString, GivesEightDigitsPerCharacterWithoutStripping) {
  struct Case {
    std::u16string text;
    std::string binary;
  };
  // Each UTF-16 unit gives exactly eight digits, and leading zeros are never stripped, so "\0"
  // gives "00000000". Units above 255 become 63, which is 00111111.
  const std::vector<Case> cases = {
      {u"", ""},
      {std::u16string(1, u'\0'), "00000000"},
      {u"ab", "0110000101100010"},
      {u"\u00A3", "10100011"},
      // Characters beyond the table stand in as '?' (63).
      {u"\u0100", "00111111"},
      {u"\u263A\uFFFF", "0011111100111111"},
      {u"a\u20ACb", "011000010011111101100010"},
  };
  for (const Case& c : cases) {
    std::string result = "stale";
    TextToBinaryString(c.text, result);
    EXPECT_EQ(result, c.binary);
  }
}

TEST(TextToBig, ReadsCharacterCodesAsBase256Digits) {
  struct Case {
    std::u16string text;
    std::string value;
  };
  // Units are read highest first in base 256, and units above 255 count as 63. Leading zero units
  // add nothing, but {1, 0} is 1 * 256 + 0 = 256. {0, 0x263A, 'A'} gives 0 * 65536 + 63 * 256 + 65
  // = 16193.
  const std::vector<Case> cases = {
      {u"", "0"},
      {std::u16string(1, u'\0'), "0"},
      {std::u16string(3, u'\0'), "0"},
      {std::u16string{1, 0}, "256"},
      {u"\u00A3", "163"},
      {u"\u00FF", "255"},
      {u"\u0100", "63"},
      {u"\uFFFF", "63"},
      {std::u16string{0, 0x263A, u'A'}, "16193"},  // 63 * 256 + 65
      {u"ab", "24930"},
      // Eight octets: more than two base-2^31 digits.
      {u"\u00FF\u00FF\u00FF\u00FF\u00FF\u00FF\u00FF\u00FF", "18446744073709551615"},
  };
  for (const Case& c : cases) {
    TBigInt a = FromDecimal("-5");
    TextToBig(c.text, a);
    EXPECT_EQ(SignedText(a), c.value);
    EXPECT_TRUE(BigIsNormalForm(a));
  }
}

// Both paths must give the same digit words. The codes run 0, 7, ... up to 595, so units above 255
// are included, and both paths replace them with 63 in the same way.
TEST(TextToBig, AgreesWithTheBinaryTextOfTheSameCharacters) {
  std::u16string text;
  for (char16_t c = 0; c < 600; c += 7) text.push_back(c);
  std::string binary;
  TextToBinaryString(text, binary);
  TBigInt viaBinary;
  BinaryStringToBig(binary, viaBinary);
  TBigInt direct;
  TextToBig(text, direct);
  EXPECT_EQ(direct.Limbs, viaBinary.Limbs);
  EXPECT_EQ(direct.Sign, 1);
}

// ---------------------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------------------

TEST(BigCopy, GivesAnIndependentCopyOfExactlyTheNumber) {
  TBigInt a = FromDecimal("-12345678901234567890");
  TBigInt b = FromDecimal("99999999999999999999999999999999999999999");
  // b held a larger positive number. After the copy it has a's words and a's Sign 0. The later
  // changes to a must not reach b, so the two records share no storage.
  BigCopy(a, b);
  EXPECT_EQ(b.Limbs, a.Limbs);
  EXPECT_EQ(b.Sign, 0);
  BigMulSmallInPlace(a, 3);
  BigNegate(a);
  EXPECT_EQ(SignedText(b), "-12345678901234567890");
}

TEST(BigCopy, CopiesOnlyTheCountedWords) {
  TBigInt a;
  // Limbs[0] says one digit, so only words 0 and 1 form the number. The copy keeps just those two
  // words.
  a.Limbs = {1, 5, 77, 88};  // words beyond the count are not part of the number
  TBigInt b;
  BigCopy(a, b);
  EXPECT_EQ(b.Limbs, (std::vector<uint32_t>{1, 5}));
}

TEST(BigCopy, OntoItselfChangesNothing) {
  // Copying a record onto itself must keep both the zero and its negative sign, and must leave the
  // record in normal form.
  TBigInt a = FromSignedDecimal("-0");
  BigCopy(a, a);
  EXPECT_EQ(SignedText(a), "-0");
  EXPECT_TRUE(BigIsNormalForm(a));
}

TEST(BigFree, LeavesNoNumberAndKeepsTheSign) {
  TBigInt a = FromDecimal("-12345678901234567890");
  // Freeing empties Limbs but leaves the sign as it was, here 0. The freed record fails
  // BigIsNormalForm and can still take a fresh read.
  BigFree(a);
  EXPECT_TRUE(a.Limbs.empty());
  EXPECT_EQ(a.Sign, 0);
  EXPECT_FALSE(BigIsNormalForm(a));
  DecimalStringToBig("42", a);  // a freed record can be written again
  EXPECT_EQ(SignedText(a), "42");
}

TEST(BigDivSmallInPlace, DividesTheMagnitudeAndKeepsTheSign) {
  struct Case {
    std::string a;
    uint32_t d;
    std::string quotient;
    uint32_t remainder;
  };
  // The magnitude is divided with truncation. The sign stays and r is the remainder of the
  // magnitude. So -7 / 4 gives -1 with r = 3, and -3 / 4 gives the negative zero "-0". Also 2^64 -
  // 1 = (2^32 - 1)(2^32 + 1), which gives 4294967297 with no remainder.
  const std::vector<Case> cases = {
      {"-7", 4, "-1", 3},
      {"1", 2, "0", 1},
      {"-3", 4, "-0", 3},
      {"2147483648", 2, "1073741824", 0},
      {"123456789012345678901234567890", 10000, "12345678901234567890123456", 7890},
      {"18446744073709551615", 4294967295u, "4294967297", 0},
      {"-18446744073709551614", 4294967295u, "-4294967296", 4294967294u},
      {"-99", 0, "-99", 0},  // d = 0 leaves a as it was
  };
  for (const Case& c : cases) {
    TBigInt a = FromSignedDecimal(c.a);
    // r starts at 12345, so every case, the d = 0 one included, must write r.
    uint32_t r = 12345;
    BigDivSmallInPlace(a, c.d, r);
    EXPECT_EQ(SignedText(a), c.quotient) << c.a << " / " << c.d;
    EXPECT_EQ(r, c.remainder) << c.a << " / " << c.d;
    EXPECT_TRUE(BigIsNormalForm(a)) << c.a << " / " << c.d;
  }
}

TEST(BigIsNormalForm, RejectsEveryBrokenInvariant) {
  // The helper builds a record from raw words and a sign, so each broken rule can be set up
  // directly.
  auto record = [](std::vector<uint32_t> limbs, uint8_t sign = 1) {
    TBigInt a;
    a.Limbs = std::move(limbs);
    a.Sign = sign;
    return a;
  };
  // A normal record has a count of at least 1 and exactly count + 1 words. Its top digit is
  // nonzero unless it is the single digit 0, every digit is below 2^31, and Sign is 0 or 1.
  EXPECT_TRUE(BigIsNormalForm(record({1, 0})));
  EXPECT_TRUE(BigIsNormalForm(record({1, 0}, 0)));
  EXPECT_TRUE(BigIsNormalForm(record({2, 0, 1})));
  EXPECT_TRUE(BigIsNormalForm(record({1, 0x7FFFFFFF})));
  EXPECT_FALSE(BigIsNormalForm(record({})));
  EXPECT_FALSE(BigIsNormalForm(record({0})));
  EXPECT_FALSE(BigIsNormalForm(record({0, 5})));
  EXPECT_FALSE(BigIsNormalForm(record({2, 5, 0})));        // zero top digit
  EXPECT_FALSE(BigIsNormalForm(record({1, 5, 0})));        // extra word
  EXPECT_FALSE(BigIsNormalForm(record({2, 5})));           // missing word
  EXPECT_FALSE(BigIsNormalForm(record({1, 0x80000000})));  // bit 31 set
  // A sign of 2 fails even when the words are well formed.
  EXPECT_FALSE(BigIsNormalForm(record({1, 5}, 2)));
}

}  // namespace
}  // namespace velmorax
