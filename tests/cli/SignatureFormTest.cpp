// Signatures as files: the binary forms are read strictly, a malformed one is simply not
// valid (exit 1, its fault on standard error), and contradictory options are bad input (2).
#include "CliRunner.h"

namespace velmorax::clitest {
namespace {

const char* const kValid = "Signature is valid. && so are the KEYS!\n";
const char* const kNotValid = "Signature is not valid.\n";

// secp256k1 with a key pair, and a SHA-256 signature of "hello" in both binary forms.
class SignatureFiles : public CliTest {
 protected:
  // Writes the secp256k1 set to key.json. Then it signs "hello" under SHA-256 once per binary
  // form, into good.der and good.p1363, and keeps both files' bytes for the tests.
  void SetUp() override {
    CliTest::SetUp();
    WriteFile(Path("key.json"), ParameterJson(Secp256k1Set()));
    for (const char* form : {"der", "p1363"}) {
      TCliRun run;
      Run({"sign", "--params", "key.json", "--hash", "sha256", "--message", "hello",
           "--signature-format", form, "--output", std::string("good.") + form},
          run);
      ASSERT_EQ(run.Status, 0) << run.Err;
    }
    der_ = ReadFile(Path("good.der"));
    p1363_ = ReadFile(Path("good.p1363"));
  }

  std::string der_, p1363_;
};

TEST_F(SignatureFiles, BinaryFormsHaveTheirExactShapeAndHoldTheSameKindOfPair) {
  // P1363 is r then s, each padded to 32 bytes for this 256-bit order, so the file is always 64
  // bytes.
  ASSERT_EQ(p1363_.size(), 64u);
  // SEQUENCE { INTEGER r, INTEGER s } with a short length: 2 + 2 + |r| + 2 + |s| octets.
  EXPECT_EQ(static_cast<unsigned char>(der_[0]), 0x30);
  // The second octet is the short-form length of everything after the header. The bounds below
  // follow from it: 8 = 2 + (2 + 1) + (2 + 1), and 72 = 2 + 2 * (2 + 33), where 33 allows a
  // leading zero octet.
  EXPECT_EQ(static_cast<size_t>(der_[1]) + 2, der_.size());
  EXPECT_GE(der_.size(), 8u);
  EXPECT_LE(der_.size(), 72u);
}

TEST_F(SignatureFiles, EachFileIsJudgedStrictly) {
  struct TCase {
    const char* Name;
    std::string Content;
    const char* Form;
    int Status;
    const char* Fault;  // on standard error when not valid
  };
  // The same DER with its length in the long form, which BER allows and DER does not.
  const std::string longForm = std::string("\x30\x81", 2) + der_.substr(1);
  // Each wrong case must exit 1, print the not-valid line and put its fault on standard error. A
  // form mismatch, such as P1363 bytes read as DER, counts as a signature that is not valid.
  const TCase cases[] = {
      {"Der", der_, "der", 0, ""},
      {"P1363", p1363_, "p1363", 0, ""},
      {"DerWithTrailingByte", der_ + std::string(1, '\0'), "der", 1, "bytes after"},
      {"DerLongFormLength", longForm, "der", 1, "strict DER"},
      {"DerCutShort", der_.substr(0, der_.size() - 1), "der", 1, "not a DER ECDSA signature"},
      {"Empty", "", "der", 1, "not a DER ECDSA signature"},
      {"P1363ReadAsDer", p1363_, "der", 1, "DER"},
      {"P1363OneByteShort", p1363_.substr(1), "p1363", 1, "has 63 bytes"},
      {"P1363OneByteLong", p1363_ + "x", "p1363", 1, "has 65 bytes"},
      {"DerReadAsP1363", der_, "p1363", 1, "bytes"},
  };
  for (const TCase& test : cases) {
    WriteFile(Path("candidate.sig"), test.Content);
    TCliRun run;
    Run({"verify", "--params", "key.json", "--hash", "sha256", "--message", "hello", "--signature",
         "candidate.sig", "--signature-format", test.Form},
        run);
    EXPECT_EQ(run.Status, test.Status) << test.Name << ": " << run.Err;
    EXPECT_EQ(run.Out, test.Status == 0 ? kValid : kNotValid) << test.Name;
    if (test.Status == 0) {
      EXPECT_EQ(run.Err, "") << test.Name;
    } else {
      // Exactly one newline: the fault is a single line that names the option and the file.
      EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << test.Name << run.Err;
      EXPECT_NE(run.Err.find(std::string("--signature candidate.sig: ")), std::string::npos)
          << test.Name << ": " << run.Err;
      EXPECT_NE(run.Err.find(test.Fault), std::string::npos) << test.Name << ": " << run.Err;
    }
  }
}

// Signs once under SHA-256 and verifies that pair under each hash. Only sha256 may succeed, and
// none, meaning no hash, must fail too. A sign and verify without --hash must still work with the
// default scheme.
TEST_F(SignatureFiles, HashIsPartOfTheSignatureAndTheWindowsSchemeStaysTheDefault) {
  TCliRun run;
  // The pair verifies as --r/--s too, but not under another hash or the window's scheme.
  Run({"sign", "--params", "key.json", "--hash", "sha256", "--message", "hello", "--format",
       "json"},
      run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const nlohmann::json pair = nlohmann::json::parse(run.Out);
  for (const auto& [hash, status] : std::vector<std::pair<std::string, int>>{
           {"sha256", 0}, {"sha384", 1}, {"sha3-256", 1}, {"none", 1}}) {
    Run({"verify", "--params", "key.json", "--hash", hash, "--message", "hello", "--r", pair["r"],
         "--s", pair["s"]},
        run);
    EXPECT_EQ(run.Status, status) << hash << ": " << run.Err;
  }
  Run({"sign", "--params", "key.json", "--message", "hello", "--format", "json"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const nlohmann::json window = nlohmann::json::parse(run.Out);
  Run({"verify", "--params", "key.json", "--message", "hello", "--r", window["r"], "--s",
       window["s"]},
      run);
  EXPECT_EQ(run.Status, 0) << run.Err;
}

TEST_F(SignatureFiles, ContradictoryOrIncompleteOptionsAreBadInput) {
  struct TCase {
    std::vector<std::string> Args;
    const char* Expected;
  };
  const std::vector<std::string> verify = {"verify", "--params",  "key.json", "--hash",
                                           "sha256", "--message", "hello"};
  // Appends the extra options to the shared verify prefix, so each case below lists only its
  // difference.
  const auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = verify;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  // Each case is a clash or gap among options, refused in one line: a signature file together with
  // --r and --s; neither form; a form given without a file; json as a binary form; a missing file;
  // an unknown hash; binary output with no file; text against --format json; an unknown form.
  const TCase cases[] = {
      {with({"--signature", "good.der", "--r", "1", "--s", "1"}),
       "--signature: cannot be combined"},
      {with({}), "give the signature as --r and --s, or as --signature FILE"},
      {with({"--r", "1", "--s", "1", "--signature-format", "der"}), "only applies to --signature"},
      {with({"--signature", "good.der", "--signature-format", "json"}), "use der or p1363"},
      {with({"--signature", "missing.der"}), "--signature missing.der: cannot open"},
      {{"verify", "--params", "key.json", "--hash", "md5", "--message", "hello", "--r", "1", "--s",
        "1"},
       "--hash: \"md5\" is not a hash"},
      {{"sign", "--params", "key.json", "--hash", "sha256", "--message", "hello",
        "--signature-format", "der"},
       "give --output FILE"},
      {{"sign", "--params", "key.json", "--message", "hello", "--format", "json",
        "--signature-format", "text"},
       "contradicts --format json"},
      {{"sign", "--params", "key.json", "--message", "hello", "--signature-format", "base64",
        "--output", "x.sig"},
       "is not a signature form"},
  };
  for (const TCase& test : cases) {
    TCliRun run;
    Run(test.Args, run);
    ExpectOneLineRefusal(run, test.Expected);
  }
  // The base64 case named x.sig as output, so the refusal must come before anything is written.
  EXPECT_FALSE(std::filesystem::exists(Path("x.sig")));
}

TEST_F(SignatureFiles, VersionNamesTheProgramAndItsVersion) {
  TCliRun run;
  Run({"--version"}, run);
  EXPECT_EQ(run.Status, 0);
  // The expected version is the VELMORAX_VERSION string seen at compile time, so the test follows
  // the version the binary was built with.
  EXPECT_EQ(run.Out, std::string("velmorax-cli ") + VELMORAX_VERSION + "\n");
}

}  // namespace
}  // namespace velmorax::clitest
