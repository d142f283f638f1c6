// generate: the same curve as the library call for a given start, the promised sizes, and
// output that other tools can read.
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "velmorax/BigInt.h"
#include "velmorax/EcCurve.h"

namespace velmorax::clitest {
namespace {

// An 86-bit start, the size of the window's longest draw.
const std::string kStart86 = "38685626227668133590597632";  // 2^85

// Counts bits as the length of the binary text of the value; for example, kStart86 = 2^85 gives
// 86. Zero is handled separately, so "0" counts as 0 bits.
uint32_t Bits(const std::string& decimal) {
  TBigInt value;
  DecimalStringToBig(decimal, value);
  std::string binary;
  BigToBinaryString(value, binary);
  return decimal == "0" ? 0 : static_cast<uint32_t>(binary.size());
}

// Gives library values as decimal text, the form in which generate writes every value into JSON.
std::string Decimal(const TBigInt& value) {
  std::string text;
  BigToDecimalString(value, text);
  return text;
}

// Besides parsing, it insists that the output is exactly one line, i.e. one set with a single
// trailing newline.
nlohmann::json ParseSingleJson(const std::string& text) {
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  return nlohmann::json::parse(text);
}

using GenerateCommand = CliTest;

// Generates twice from the same start and key to show the output is deterministic. It then
// rebuilds the curve through the library and compares every field.
TEST_F(GenerateCommand, StartGivesTheLibrarysCurveAndTheSameCurveTwice) {
  TCliRun first, second;
  Run({"generate", "--start", kStart86, "--private-key", "123456789", "--format", "json"}, first);
  Run({"generate", "--start", kStart86, "--private-key", "123456789", "--format", "json"}, second);
  ASSERT_EQ(first.Status, 0) << first.Err;
  EXPECT_EQ(first.Out, second.Out);
  EXPECT_EQ(first.Err, "");
  const nlohmann::json set = ParseSingleJson(first.Out);

  TBigInt p, a, b, h, n, X;
  TECPoint G, R;
  DecimalStringToBig(kStart86, p);
  // Order bits of 86 - 16 = 70 repeat the rule that the order is requested sixteen bits below the
  // field size, as the field-bits test also expects.
  GenerateNonSingularCurve(p, a, b, h, n, 86 - 16, G);
  DecimalStringToBig("123456789", X);
  // The public key is recomputed from G and X = 123456789 on the library's curve. Rx and Ry must
  // match it exactly.
  EcPointMultiply(G, p, a, X, R);
  uint8_t D = 0;
  TOrderList orders;
  bool found = false;
  // D in the output is compared with the value FindCmOrders reports for the same p.
  FindCmOrders(p, D, orders, found);
  ASSERT_TRUE(found);

  EXPECT_EQ(set["p"], Decimal(p));
  EXPECT_EQ(set["a"], Decimal(a));
  EXPECT_EQ(set["b"], Decimal(b));
  EXPECT_EQ(set["n"], Decimal(n));
  EXPECT_EQ(set["h"], Decimal(h));
  EXPECT_EQ(set["D"], std::to_string(D));
  EXPECT_EQ(set["Gx"], Decimal(G.X));
  EXPECT_EQ(set["Gy"], Decimal(G.Y));
  EXPECT_EQ(set["X"], "123456789");
  EXPECT_EQ(set["Rx"], Decimal(R.X));
  EXPECT_EQ(set["Ry"], Decimal(R.Y));
}

TEST_F(GenerateCommand, JsonCarriesEveryKeyAsADecimalString) {
  TCliRun run;
  Run({"generate", "--start", kStart86, "--format", "json"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const nlohmann::json set = ParseSingleJson(run.Out);
  ASSERT_TRUE(set.is_object());
  // Equal size plus the presence of every listed key means there are no extra keys.
  EXPECT_EQ(set.size(), ParameterKeys().size());
  for (const std::string& key : ParameterKeys()) {
    ASSERT_TRUE(set.contains(key)) << key;
    ASSERT_TRUE(set[key].is_string()) << key;
    const std::string value = set[key];
    EXPECT_FALSE(value.empty()) << key;
    // Only digits are allowed, so no sign, no hexadecimal and no exponent.
    EXPECT_EQ(value.find_first_not_of("0123456789"), std::string::npos) << key << " " << value;
  }
  // A random key lies in 1 .. n - 1.
  TBigInt X, n;
  DecimalStringToBig(set["X"].get<std::string>(), X);
  DecimalStringToBig(set["n"].get<std::string>(), n);
  // Without --private-key, the drawn key must be below n and nonzero.
  EXPECT_EQ(BigCompareAbs(X, n), moSmaller);
  EXPECT_NE(set["X"], "0");
}

TEST_F(GenerateCommand, WithoutOptionsMakesAWindowSizedSetInTheWindowsLabels) {
  TCliRun run;
  Run({"generate"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Text output labels the field prime "P", unlike the JSON key "p".
  const std::vector<std::string> labels = {"P",  "a",  "b", "n",  "h", "D",
                                           "Gx", "Gy", "X", "Rx", "Ry"};
  for (const std::string& label : labels) {
    EXPECT_NE(LabelledValue(run.Out, label), "") << label << " missing in\n" << run.Out;
  }
  // Eleven labels, one per line, with nothing else printed.
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 11);
  const uint32_t pBits = Bits(LabelledValue(run.Out, "P"));
  // The default field size is expected between 62 and 87 bits. 87 allows the next prime above an
  // 86-bit draw to cross into one more bit.
  EXPECT_GE(pBits, 62u);
  EXPECT_LE(pBits, 87u);
  EXPECT_GE(Bits(LabelledValue(run.Out, "n")), 60u);
}

TEST_F(GenerateCommand, FieldBitsGiveAPrimeOfThatSizeAndOrderSixteenBitsBelow) {
  TCliRun run;
  Run({"generate", "--field-bits", "48", "--format", "json"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const nlohmann::json set = ParseSingleJson(run.Out);
  const uint32_t pBits = Bits(set["p"]);
  // The next prime above a 48-bit start only crosses into 49 bits from the very top.
  EXPECT_TRUE(pBits == 48 || pBits == 49) << pBits;
  // The order must have at least 32 bits: 48 field bits minus 16.
  EXPECT_GE(Bits(set["n"]), 32u);
}

TEST_F(GenerateCommand, OrderBitsRaiseTheMinimumSizeOfN) {
  TCliRun run;
  Run({"generate", "--start", kStart86, "--order-bits", "84", "--format", "json"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  // With --order-bits 84, the order may be no more than two bits below the 86-bit field.
  EXPECT_GE(Bits(ParseSingleJson(run.Out)["n"]), 84u);
}

// Three sets from one start must be identical across runs. Each set starts the search above the
// prime before it, so their primes strictly increase.
TEST_F(GenerateCommand, CountWithStartGivesDistinctReproducibleCurvesOnePerLine) {
  TCliRun run, again;
  const std::vector<std::string> args = {"generate", "--start", kStart86,        "--count", "3",
                                         "--format", "json",    "--private-key", "5"};
  Run(args, run);
  Run(args, again);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, again.Out);
  std::istringstream lines(run.Out);
  std::string line;
  std::vector<nlohmann::json> sets;
  while (std::getline(lines, line)) sets.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(sets.size(), 3u);
  // Each set starts above the prime of the one before it.
  for (size_t i = 1; i < sets.size(); ++i) {
    TBigInt before, after;
    DecimalStringToBig(sets[i - 1]["p"].get<std::string>(), before);
    DecimalStringToBig(sets[i]["p"].get<std::string>(), after);
    EXPECT_EQ(BigCompareAbs(after, before), moGreater);
  }
}

TEST_F(GenerateCommand, TextCountSeparatesSetsWithABlankLine) {
  TCliRun run;
  Run({"generate", "--start", kStart86, "--count", "2"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("Ry : "), std::string::npos);
  EXPECT_NE(run.Out.find("\n\nP : "), std::string::npos) << run.Out;
  // Two sets of 11 lines, plus one blank separator line, give 23 newlines.
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 23);
}

TEST_F(GenerateCommand, OutputFileIsWholeOwnerOnlyAndLeavesNoTemporaryFile) {
  TCliRun run;
  Run({"generate", "--start", kStart86, "--format", "json", "--output", "key.json"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  // Run deletes its captured .stdout and .stderr, so key.json must be the only entry. Any leftover
  // temporary file would show up here.
  EXPECT_EQ(Listing(), std::vector<std::string>{"key.json"});
  EXPECT_TRUE(nlohmann::json::parse(ReadFile(Path("key.json"))).is_object());
  struct stat info {};
  ASSERT_EQ(stat(Path("key.json").c_str(), &info), 0);
  // Only the permission bits are compared; 0600 means owner read and write only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The first run only learns n for this start. Passing n as the key is refused only after the curve
// search has finished.
TEST_F(GenerateCommand, RefusedPrivateKeyLeavesAnExistingOutputFileAsItWas) {
  TCliRun first;
  Run({"generate", "--start", kStart86, "--format", "json", "--private-key", "7"}, first);
  ASSERT_EQ(first.Status, 0) << first.Err;
  const std::string n = nlohmann::json::parse(first.Out)["n"];
  WriteFile(Path("key.json"), "old");
  TCliRun run;
  // X = n would make the public key the point at infinity; that is only known after the
  // search, and the file must still not change.
  Run({"generate", "--start", kStart86, "--private-key", n, "--output", "key.json"}, run);
  // Status 2 is the refusal status. The message must name the option at fault.
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("--private-key"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadFile(Path("key.json")), "old");
  // The refusal must leave the old file intact and create no temporary file next to it.
  EXPECT_EQ(Listing(), std::vector<std::string>{"key.json"});
}

}  // namespace
}  // namespace velmorax::clitest
