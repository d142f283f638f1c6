// generate -> check -> sign -> verify through files, as a script chains them, and the
// tampering each step must notice.
#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "velmorax/BigInt.h"
#include "velmorax/ECDSA.h"
#include "velmorax/EcCurve.h"

namespace velmorax::clitest {
namespace {

// Compared as the whole of standard output, trailing newline included, so any change to the
// wording breaks these tests.
const char* const kValid = "Signature is valid. && so are the KEYS!\n";
const char* const kNotValid = "Signature is not valid.\n";

// Name labels the instance in test names and printouts. Start is passed as a decimal string to
// generate --start.
struct TRoundTripCase {
  const char* Name;
  const char* Start;
};

// Starts of 86 bits (the window's largest), 160 and 256 bits.
const TRoundTripCase kRoundTripCases[] = {
    {"Bits86", "38685626227668133590609977"},
    {"Bits160", "730750818665451459101842416358141509827966271488"},
    {"Bits256", "57896044618658097711785492504343953926634992332820282019728792003956564819968"},
};

// Lets gtest print a parameter by its name in failure messages instead of as raw bytes.
void PrintTo(const TRoundTripCase& test, std::ostream* out) {
  *out << test.Name;
}

class RoundTrip : public CliTest, public ::testing::WithParamInterface<TRoundTripCase> {};

// Chains the four commands through key.json as a script would. check must exit 0 with no FAIL
// line, and the signature from sign must verify. With the first letter lowercased, verify must
// answer "not valid" with status 1, not an error.
TEST_P(RoundTrip, GeneratedSetChecksSignsAndVerifies) {
  TCliRun run;
  Run({"generate", "--start", GetParam().Start, "--format", "json", "--output", "key.json"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;

  Run({"check", "--params", "key.json"}, run);
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(run.Out.find("FAIL"), std::string::npos) << run.Out;

  Run({"sign", "--params", "key.json", "--message", "Attack at dawn", "--format", "json"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const nlohmann::json signature = nlohmann::json::parse(run.Out);
  // The JSON output carries r and s as decimal strings. Converting them to std::string throws if
  // they are numbers instead.
  const std::string r = signature["r"], s = signature["s"];

  Run({"verify", "--params", "key.json", "--message", "Attack at dawn", "--r", r, "--s", s}, run);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, kValid);

  Run({"verify", "--params", "key.json", "--message", "attack at dawn", "--r", r, "--s", s}, run);
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_EQ(run.Out, kNotValid);
}

// The name generator makes instances read
// Sizes/RoundTrip.GeneratedSetChecksSignsAndVerifies/Bits86 and so on.
INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip, ::testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// One 86-bit key pair and a signature, shared by the tampering cases.
class SignedSet : public CliTest {
 protected:
  // The base SetUp runs first, since Path and Run rely on it. A fatal failure here makes gtest
  // skip the test body. The signature comes from the default text output, and LabelledValue picks
  // r and s out of it.
  void SetUp() override {
    CliTest::SetUp();
    TCliRun run;
    Run({"generate", "--start", kRoundTripCases[0].Start, "--format", "json", "--output",
         "key.json"},
        run);
    ASSERT_EQ(run.Status, 0) << run.Err;
    set_ = nlohmann::json::parse(ReadFile(Path("key.json")));
    Run({"sign", "--params", "key.json", "--message", message_}, run);
    ASSERT_EQ(run.Status, 0) << run.Err;
    r_ = LabelledValue(run.Out, "r");
    s_ = LabelledValue(run.Out, "s");
    ASSERT_FALSE(r_.empty());
    ASSERT_FALSE(s_.empty());
  }

  // Adds one using the library's own decimal conversion and addition, for example "41" to "42".
  // The tests use it to push a signature component, a coordinate or the private key off by one.
  static std::string PlusOne(const std::string& decimal) {
    TBigInt value, one, sum;
    DecimalStringToBig(decimal, value);
    DecimalStringToBig("1", one);
    BigAdd(value, one, sum);
    std::string text;
    BigToDecimalString(sum, text);
    return text;
  }

  // Works on a copy so set_ stays intact for later steps. The result goes to tampered.json, which
  // leaves key.json untouched.
  void WriteTampered(const std::string& key, const std::string& value) {
    nlohmann::json tampered = set_;
    tampered[key] = value;
    WriteFile(Path("tampered.json"), tampered.dump());
  }

  nlohmann::json set_;
  std::string message_ = "Meet me at the usual place";
  std::string r_, s_;
};

// Every case must exit 0 or 1 with the matching line and nothing on standard error. r = 0, a
// negative r and s = n are out of range, yet each counts only as a signature that is not valid,
// not as bad input.
TEST_F(SignedSet, TamperedSignatureOrMessageIsNotValid) {
  struct TCase {
    std::string Message, R, S;
    bool Valid;
  };
  // Only the leading bitlen(n) - 1 bits of the message are signed (no hash), so a change
  // past them, like the appended "!", leaves the signature valid, as in the window.
  const TCase cases[] = {
      {message_, r_, s_, true},
      {message_ + "!", r_, s_, true},
      {"meet me at the usual place", r_, s_, false},
      {"", r_, s_, false},
      {message_, PlusOne(r_), s_, false},
      {message_, r_, PlusOne(s_), false},
      {message_, "0", s_, false},
      {message_, "-" + r_, s_, false},
      {message_, r_, set_["n"], false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TCliRun run;
    Run({"verify", "--params", "key.json", "--message", cases[i].Message, "--r", cases[i].R, "--s",
         cases[i].S},
        run);
    EXPECT_EQ(run.Status, cases[i].Valid ? 0 : 1) << "case " << i << ": " << run.Err;
    EXPECT_EQ(run.Out, cases[i].Valid ? kValid : kNotValid) << "case " << i;
    EXPECT_EQ(run.Err, "") << "case " << i;
  }
}

// Gx + 1 puts G off the curve. verify refuses the file as bad input (status 2, empty standard
// output), while check reports it as a failed test line with status 1.
TEST_F(SignedSet, TamperedBasePointIsRefusedByVerifyAndFailsTheCheck) {
  WriteTampered("Gx", PlusOne(set_["Gx"]));
  TCliRun run;
  Run({"verify", "--params", "tampered.json", "--message", message_, "--r", r_, "--s", s_}, run);
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("G does not satisfy"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out, "");

  Run({"check", "--params", "tampered.json"}, run);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Out.find("FAIL     G lies on the curve"), std::string::npos) << run.Out;
}

// sign still accepts the altered X and signs with it. Checked against the real public key in
// key.json, that signature must not verify.
TEST_F(SignedSet, TamperedPrivateKeyFailsTheCheckAndItsSignatureDoesNotVerify) {
  WriteTampered("X", PlusOne(set_["X"]));
  TCliRun run;
  Run({"check", "--params", "tampered.json"}, run);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Out.find("FAIL     R = X*G"), std::string::npos) << run.Out;

  Run({"sign", "--params", "tampered.json", "--message", message_}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  Run({"verify", "--params", "key.json", "--message", message_, "--r", LabelledValue(run.Out, "r"),
       "--s", LabelledValue(run.Out, "s")},
      run);
  EXPECT_EQ(run.Status, 1);
}

// generate with the same start and the fixture's X gives the text-form file key.txt. The fixture's
// signature verifies against key.txt, so both files must hold the same parameters and key.
TEST_F(SignedSet, TextParameterFileWorksLikeJson) {
  TCliRun run;
  Run({"generate", "--start", kRoundTripCases[0].Start, "--private-key",
       set_["X"].get<std::string>(), "--output", "key.txt"},
      run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  Run({"verify", "--params", "key.txt", "--message", message_, "--r", r_, "--s", s_}, run);
  EXPECT_EQ(run.Status, 0) << run.Err;
  Run({"check", "--params", "key.txt"}, run);
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
}

TEST_F(SignedSet, MessageIsSignedAsTheWindowSignsTheSameUtf16Characters) {
  // U+00E9 is one octet of its own, U+20AC and U+1F600 (a surrogate pair) count as '?'.
  const std::string utf8 = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
  const std::u16string utf16 = u"caf\u00E9 \u20AC \U0001F600";
  WriteFile(Path("message.txt"), utf8);
  TCliRun run;
  Run({"sign", "--params", "key.json", "--message-file", "message.txt", "--format", "json"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const nlohmann::json signature = nlohmann::json::parse(run.Out);

  // Rebuilds the domain parameters and the public point R from the JSON fields, so the library can
  // verify directly on UTF-16 text.
  TBigInt p, a, n;
  TECPoint G, R;
  DecimalStringToBig(set_["p"], p);
  DecimalStringToBig(set_["a"], a);
  DecimalStringToBig(set_["n"], n);
  DecimalStringToBig(set_["Gx"], G.X);
  DecimalStringToBig(set_["Gy"], G.Y);
  DecimalStringToBig(set_["Rx"], R.X);
  DecimalStringToBig(set_["Ry"], R.Y);
  bool valid = false;
  // Verifies against the UTF-16 string itself. This shows the CLI turned the UTF-8 file into those
  // same characters before signing.
  EcdsaVerify(utf16, signature["r"], signature["s"], p, a, n, G, R, valid);
  EXPECT_TRUE(valid);
  // The surrogate pair is two characters: one '?' less would be another message.
  EcdsaVerify(u"caf\u00E9 \u20AC ?", signature["r"], signature["s"], p, a, n, G, R, valid);
  EXPECT_FALSE(valid);

  // The same UTF-8 text given on the command line must sign as the same message as the file did.
  Run({"verify", "--params", "key.json", "--message", utf8, "--r", signature["r"], "--s",
       signature["s"]},
      run);
  EXPECT_EQ(run.Status, 0) << run.Err;
  // Standard input works as a message file.
  Run({"verify", "--params", "key.json", "--message-file", "-", "--r", signature["r"], "--s",
       signature["s"]},
      run, Path("message.txt").string());
  EXPECT_EQ(run.Status, 0) << run.Err;
}

}  // namespace
}  // namespace velmorax::clitest
