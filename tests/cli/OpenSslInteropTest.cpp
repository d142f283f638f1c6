// The real openssl command as the oracle for the standard forms: it must accept the keys
// generate writes, verify the signatures sign makes, and make signatures verify accepts,
// with a changed byte failing on both sides.
#include <set>

#include "CliRunner.h"

namespace velmorax::clitest {
namespace {

// Starts that fix the generated curves: 2^159, 2^255, 2^383 and 2^520.
struct TKeySizeCase {
  const char* Name;
  const char* Start;
};

const TKeySizeCase kKeySizeCases[] = {
    {"Bits160", "730750818665451459101842416358141509827966271488"},
    {"Bits256", "57896044618658097711785492504343953926634992332820282019728792003956564819968"},
    {"Bits384",
     "19701003098197239606139520050071806902539869635232723333974146702122860885748605305707133127"
     "442457820403313995153408"},
    {"Bits521",
     "34323988300653048574909503995406966086347176500716527046972317295927715916988280260612798203"
     "30727277488648155695740429018560993999858321906287014145557528576"},
};

void PrintTo(const TKeySizeCase& test, std::ostream* out) {
  *out << test.Name;
}

const char* const kValid = "Signature is valid. && so are the KEYS!\n";
const char* const kNotValid = "Signature is not valid.\n";

class OpenSslTest : public CliTest {
 protected:
  void OpenSsl(const std::vector<std::string>& args, TCliRun& run) const {
    RunProgram("openssl", args, run);
  }

  // A copy of the file at from with one byte changed (its last, or the one at offset).
  void WriteChanged(const std::string& from, const std::string& to, ptrdiff_t offset = -1) const {
    std::string content = ReadFile(Path(from));
    ASSERT_FALSE(content.empty());
    const size_t at = offset < 0 ? content.size() - 1 : static_cast<size_t>(offset);
    content[at] = static_cast<char>(content[at] ^ 0x01);
    WriteFile(Path(to), content);
  }
};

class GeneratedPem : public OpenSslTest, public ::testing::WithParamInterface<TKeySizeCase> {};

TEST_P(GeneratedPem, PassesOpenSslKeyAndParameterChecksAndReadsBackAsTheSameKey) {
  const std::string privateKey = "987654321987654321987654321";
  TCliRun run;
  Run({"generate", "--start", GetParam().Start, "--private-key", privateKey, "--format", "pem",
       "--output", "key.pem"},
      run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(std::filesystem::status(Path("key.pem")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::string pem = ReadFile(Path("key.pem"));
  for (const char* label : {"EC PARAMETERS", "PRIVATE KEY", "PUBLIC KEY"}) {
    EXPECT_NE(pem.find(std::string("-----BEGIN ") + label + "-----"), std::string::npos) << label;
  }

  OpenSsl({"pkey", "-in", "key.pem", "-check", "-noout"}, run);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("Key is valid"), std::string::npos) << run.Out << run.Err;
  OpenSsl({"pkeyparam", "-in", "key.pem", "-check", "-noout"}, run);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("Parameters are valid"), std::string::npos) << run.Out << run.Err;
  OpenSsl({"ecparam", "-in", "key.pem", "-check", "-noout"}, run);
  EXPECT_EQ(run.Status, 0) << run.Err;
  // Explicit parameters: nothing in the file names a curve.
  OpenSsl({"ecparam", "-in", "key.pem", "-text", "-noout"}, run);
  EXPECT_NE(run.Out.find("Field Type: prime-field"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("Cofactor:"), std::string::npos) << run.Out;

  // The same start and key in JSON: a signature made with either file verifies with the other,
  // so the PEM read back holds the same numbers.
  Run({"generate", "--start", GetParam().Start, "--private-key", privateKey, "--format", "json",
       "--output", "key.json"},
      run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  Run({"check", "--params", "key.pem"}, run);
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  Run({"sign", "--params", "key.pem", "--message", "round trip", "--format", "json"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const nlohmann::json signature = nlohmann::json::parse(run.Out);
  Run({"verify", "--params", "key.json", "--message", "round trip", "--r", signature["r"], "--s",
       signature["s"]},
      run);
  EXPECT_EQ(run.Out, kValid) << run.Err;

  // The DER form is the private key alone, and OpenSSL finds it valid too.
  Run({"generate", "--start", GetParam().Start, "--private-key", privateKey, "--format", "der",
       "--output", "key.der"},
      run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  OpenSsl({"pkey", "-inform", "DER", "-in", "key.der", "-check", "-noout"}, run);
  EXPECT_EQ(run.Status, 0) << run.Err;
  Run({"verify", "--params", "key.der", "--message", "round trip", "--r", signature["r"], "--s",
       signature["s"]},
      run);
  EXPECT_EQ(run.Out, kValid) << run.Err;
}

INSTANTIATE_TEST_SUITE_P(Sizes, GeneratedPem, ::testing::ValuesIn(kKeySizeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TCrossingCase {
  const char* Name;
  const char* Curve;  // an OpenSSL curve name, or empty for a generated curve
  const char* Start;  // the generated curve's start
  const char* Hash;
};

// The 160-bit curve has an n shorter than every digest: only its leftmost bits are signed.
const TCrossingCase kCrossingCases[] = {
    {"Generated160Sha256", "", kKeySizeCases[0].Start, "sha256"},
    {"Generated160Sha512", "", kKeySizeCases[0].Start, "sha512"},
    {"Generated256Sha384", "", kKeySizeCases[1].Start, "sha384"},
    {"Generated384Sha256", "", kKeySizeCases[2].Start, "sha256"},
    {"Secp256r1Sha256", "prime256v1", "", "sha256"},
    {"Secp256r1Sha384", "prime256v1", "", "sha384"},
    {"Secp256r1Sha512", "prime256v1", "", "sha512"},
    {"Secp256k1Sha256", "secp256k1", "", "sha256"},
    {"Secp256k1Sha384", "secp256k1", "", "sha384"},
    {"Secp256k1Sha512", "secp256k1", "", "sha512"},
    {"BrainpoolP384r1Sha256", "brainpoolP384r1", "", "sha256"},
    {"BrainpoolP384r1Sha384", "brainpoolP384r1", "", "sha384"},
    {"BrainpoolP384r1Sha512", "brainpoolP384r1", "", "sha512"},
    {"Generated256Sha224", "", kKeySizeCases[1].Start, "sha224"},
    {"Secp256k1Sha3_256", "secp256k1", "", "sha3-256"},
    {"Generated384Sha3_512", "", kKeySizeCases[2].Start, "sha3-512"},
};

void PrintTo(const TCrossingCase& test, std::ostream* out) {
  *out << test.Name;
}

class SignatureCrossing : public OpenSslTest,
                          public ::testing::WithParamInterface<TCrossingCase> {};

TEST_P(SignatureCrossing, VerifiesOnTheOtherSideAndAChangedByteFailsOnBoth) {
  const TCrossingCase& test = GetParam();
  const std::string hash = std::string("-") + test.Hash;
  TCliRun run;
  if (std::string(test.Curve).empty()) {
    Run({"generate", "--start", test.Start, "--format", "pem", "--output", "key.pem"}, run);
  } else {
    OpenSsl({"genpkey", "-algorithm", "EC", "-pkeyopt",
             std::string("ec_paramgen_curve:") + test.Curve, "-out", "key.pem"},
            run);
  }
  ASSERT_EQ(run.Status, 0) << run.Err;
  OpenSsl({"pkey", "-in", "key.pem", "-pubout", "-out", "public.pem"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Raw bytes, not text: a hashed message is not read as UTF-8.
  const char message[] =
      "Pay Bob 100\0\xFF\xFE"
      " euro";
  WriteFile(Path("message.bin"), std::string(message, sizeof message - 1));
  WriteChanged("message.bin", "changed.bin", 4);

  // velmorax signs, openssl verifies.
  Run({"sign", "--params", "key.pem", "--hash", test.Hash, "--message-file", "message.bin",
       "--signature-format", "der", "--output", "ours.sig"},
      run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  OpenSsl({"dgst", hash, "-verify", "public.pem", "-signature", "ours.sig", "message.bin"}, run);
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(run.Out, "Verified OK\n");
  OpenSsl({"dgst", hash, "-verify", "public.pem", "-signature", "ours.sig", "changed.bin"}, run);
  EXPECT_EQ(run.Status, 1) << run.Out;
  WriteChanged("ours.sig", "ours-changed.sig");
  OpenSsl({"dgst", hash, "-verify", "public.pem", "-signature", "ours-changed.sig", "message.bin"},
          run);
  EXPECT_EQ(run.Status, 1) << run.Out;

  // openssl signs, velmorax verifies, with the public key alone.
  OpenSsl({"dgst", hash, "-sign", "key.pem", "-out", "theirs.sig", "message.bin"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  WriteChanged("theirs.sig", "theirs-changed.sig");
  struct TVerifyCase {
    const char* Message;
    const char* Signature;
    int Status;
  };
  for (const TVerifyCase& verify :
       {TVerifyCase{"message.bin", "theirs.sig", 0}, TVerifyCase{"changed.bin", "theirs.sig", 1},
        TVerifyCase{"message.bin", "theirs-changed.sig", 1}}) {
    Run({"verify", "--params", "public.pem", "--hash", test.Hash, "--message-file", verify.Message,
         "--signature", verify.Signature},
        run);
    EXPECT_EQ(run.Status, verify.Status) << verify.Message << " " << verify.Signature << run.Err;
    EXPECT_EQ(run.Out, verify.Status == 0 ? kValid : kNotValid);
  }
}

INSTANTIATE_TEST_SUITE_P(Curves, SignatureCrossing, ::testing::ValuesIn(kCrossingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

class NamedCurves : public OpenSslTest {
 protected:
  // The prime-field curves openssl lists, told apart from binary-field ones by its own
  // explicit form.
  std::set<std::string> OpenSslPrimeCurves() const {
    TCliRun run;
    RunProgram("openssl", {"ecparam", "-list_curves"}, run);
    std::set<std::string> names;
    std::istringstream lines(run.Out);
    std::string line;
    while (std::getline(lines, line)) {
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::istringstream first(line.substr(0, colon));
      std::string name;
      first >> name;
      TCliRun explicitForm;
      RunProgram("openssl", {"ecparam", "-name", name, "-param_enc", "explicit", "-text", "-noout"},
                 explicitForm);
      if (explicitForm.Out.find("Field Type: prime-field") != std::string::npos) {
        names.insert(name);
      }
    }
    return names;
  }
};

TEST_F(NamedCurves, EveryPrimeFieldCurveOfOpenSslIsListedAndPassesTheCheck) {
  const std::set<std::string> expected = OpenSslPrimeCurves();
  ASSERT_GE(expected.size(), 3u);
  EXPECT_TRUE(expected.count("secp256k1") && expected.count("brainpoolP384r1"));
  TCliRun run;
  Run({"curves"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  std::set<std::string> listed;
  std::istringstream lines(run.Out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream first(line);
    std::string name;
    first >> name;
    listed.insert(name);
  }
  EXPECT_EQ(listed, expected);
  for (const std::string& name : expected) {
    Run({"check", "--curve", name}, run);
    EXPECT_EQ(run.Status, 0) << name << "\n" << run.Out << run.Err;
  }
  // The SEC 2 and NIST names of OpenSSL's prime256v1.
  for (const char* alias : {"secp256r1", "P-256"}) {
    Run({"check", "--curve", alias}, run);
    EXPECT_EQ(run.Status, 0) << alias << run.Err;
  }
}

TEST_F(NamedCurves, ExportedParametersAreTheCurveOpenSslKnows) {
  TCliRun run;
  Run({"export", "--curve", "secp256k1", "--output", "ours.pem"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  OpenSsl({"ecparam", "-in", "ours.pem", "-check", "-noout"}, run);
  EXPECT_EQ(run.Status, 0) << run.Err;
  OpenSsl({"ecparam", "-name", "secp256k1", "-param_enc", "explicit", "-out", "theirs.pem"}, run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Same numbers, encoded the same way: the same DER.
  OpenSsl({"ecparam", "-in", "ours.pem", "-outform", "DER", "-out", "ours.der"}, run);
  OpenSsl({"ecparam", "-in", "theirs.pem", "-outform", "DER", "-out", "theirs.der"}, run);
  EXPECT_EQ(ReadFile(Path("ours.der")), ReadFile(Path("theirs.der")));
}

}  // namespace
}  // namespace velmorax::clitest
