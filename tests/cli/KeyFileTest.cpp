// Key files from elsewhere: every malformed or unusable one is refused by each command with
// one line naming the file and the fault, and curves made by hand with a wrong cofactor or a
// base point off the curve are caught.
#include <gmpxx.h>

#include "CliRunner.h"

namespace velmorax::clitest {
namespace {

const char* const kStart160 = "730750818665451459101842416358141509827966271488";

// P-256 (SEC 2), whose base point the hand-made public keys below start from.
const char* const kP256Gx = "6b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296";
const char* const kP256GyPlusOne =
    "4fe342e2fe1a7f9b7e7eb4a7c0f9e162bce33576b315ececbb6406837bf51f6";

// value as exactly width bytes of hexadecimal.
std::string Hex(const std::string& decimal, size_t width) {
  std::string hex = mpz_class(decimal).get_str(16);
  return std::string(2 * width - hex.size(), '0') + hex;
}

std::string Pem(const std::string& label, const std::string& base64) {
  return "-----BEGIN " + label + "-----\n" + base64 + "-----END " + label + "-----\n";
}

// The files shared by the cases, made once: what openssl and generate write, cut, relabelled
// and hand-built with 'openssl asn1parse -genconf' (an ASN.1 writer that is not ours).
class KeyFiles : public CliTest {
 protected:
  static void SetUpTestSuite() {
    files_ = std::filesystem::temp_directory_path() /
             ("velmorax-keyfiles-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(files_);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(files_); }

  // Makes the named file in the shared folder unless it is there; returns its path.
  std::string Shared(const std::string& name) {
    const std::filesystem::path path = files_ / name;
    if (!std::filesystem::exists(path)) Make(name, path);
    return path.string();
  }

  void OpenSsl(const std::vector<std::string>& args) {
    TCliRun run;
    RunProgram("openssl", args, run);
    ASSERT_EQ(run.Status, 0) << args[0] << ": " << run.Err;
  }

  // der := 'openssl asn1parse -genconf' of config.
  std::string GenConf(const std::string& config) {
    WriteFile(Path("gen.cnf"), config);
    OpenSsl({"asn1parse", "-genconf", "gen.cnf", "-out", "gen.der", "-noout"});
    return ReadFile(Path("gen.der"));
  }

  std::string Base64(const std::string& der) {
    WriteFile(Path("b64.in"), der);
    OpenSsl({"base64", "-in", "b64.in", "-out", "b64.out"});
    return ReadFile(Path("b64.out"));
  }

  // Explicit EC parameters of the generated 160-bit set, with G's y and h as given.
  std::string HandMadeParameters(const nlohmann::json& set, const std::string& gy,
                                 const std::string& h) {
    const size_t width = (mpz_class(set["p"].get<std::string>()).get_str(2).size() + 7) / 8;
    return GenConf(
        "asn1=SEQUENCE:ecparams\n[ecparams]\nversion=INTEGER:1\nfieldID=SEQUENCE:fieldID\n"
        "curve=SEQUENCE:curve\nbase=FORMAT:HEX,OCTETSTRING:04" +
        Hex(set["Gx"].get<std::string>(), width) + Hex(gy, width) +
        "\norder=INTEGER:" + set["n"].get<std::string>() + "\ncofactor=INTEGER:" + h +
        "\n[fieldID]\ntype=OID:prime-field\nprime=INTEGER:" + set["p"].get<std::string>() +
        "\n[curve]\na=FORMAT:HEX,OCTETSTRING:" + Hex(set["a"].get<std::string>(), width) +
        "\nb=FORMAT:HEX,OCTETSTRING:" + Hex(set["b"].get<std::string>(), width) + "\n");
  }

  // A P-256 SubjectPublicKeyInfo holding the point octets given in hexadecimal.
  std::string HandMadePublicKey(const std::string& point) {
    return GenConf("asn1=SEQUENCE:spki\n[spki]\nalg=SEQUENCE:alg\nkey=FORMAT:HEX,BITSTRING:" +
                   point + "\n[alg]\noid=OID:id-ecPublicKey\ncurve=OID:prime256v1\n");
  }

  nlohmann::json GeneratedSet() {
    TCliRun run;
    Run({"generate", "--start", kStart160, "--format", "json", "--output", "set.json"}, run);
    EXPECT_EQ(run.Status, 0) << run.Err;
    return nlohmann::json::parse(ReadFile(Path("set.json")));
  }

  void Make(const std::string& name, const std::filesystem::path& path) {
    TCliRun run;
    const std::string pem = name == "good.pem" ? path.string() : Shared("good.pem");
    if (name == "good.pem") {
      Run({"generate", "--start", kStart160, "--format", "pem", "--output", path.string()}, run);
      ASSERT_EQ(run.Status, 0) << run.Err;
    } else if (name == "truncated.pem") {
      const std::string content = ReadFile(pem);
      WriteFile(path, content.substr(0, content.size() * 3 / 5));
    } else if (name == "private-as-public.pem") {
      std::string content = ReadFile(pem);
      const size_t begin = content.find("-----BEGIN PRIVATE KEY-----");
      const size_t end = content.find("-----END PRIVATE KEY-----") + 26;
      content = content.substr(begin, end - begin);
      for (size_t at = content.find("PRIVATE"); at != std::string::npos;
           at = content.find("PRIVATE")) {
        content.replace(at, 7, "PUBLIC");
      }
      WriteFile(path, content);
    } else if (name == "certificate-label.pem") {
      std::string content = ReadFile(pem);
      content.replace(content.find("EC PARAMETERS"), 13, "CERTIFICATE");
      content.replace(content.find("EC PARAMETERS"), 13, "CERTIFICATE");
      WriteFile(path, content);
    } else if (name == "trailing.der") {
      Run({"generate", "--start", kStart160, "--format", "der", "--output", "key.der"}, run);
      ASSERT_EQ(run.Status, 0) << run.Err;
      WriteFile(path, ReadFile(Path("key.der")) + std::string(1, '\0'));
    } else if (name == "binary-field.pem") {
      OpenSsl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:sect163k1", "-out",
               path.string()});
    } else if (name == "rsa.pem") {
      OpenSsl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024", "-out",
               path.string()});
    } else if (name == "encrypted.pem") {
      OpenSsl(
          {"pkey", "-in", pem, "-aes-128-cbc", "-passout", "pass:secret", "-out", path.string()});
    } else if (name == "empty") {
      WriteFile(path, "");
    } else if (name == "random.bin" || name == "random.der") {
      std::mt19937 bits(name.size());
      std::string content(1 << 20, '\0');
      for (char& c : content) c = static_cast<char>(bits());
      // One that opens like DER, so that OpenSSL's decoder is the one to refuse it.
      content[0] = name == "random.der" ? '\x30' : 'Z';
      WriteFile(path, content);
    } else if (name == "off-curve.der") {
      WriteFile(path, HandMadePublicKey(std::string("04") + kP256Gx + "0" + kP256GyPlusOne));
    } else if (name == "no-square-root.der") {
      // x = 1: 1 - 3 + b is not a square modulo P-256's p.
      WriteFile(path, HandMadePublicKey("02" + std::string(63, '0') + "1"));
    } else if (name == "g-off-curve.pem" || name == "wrong-cofactor.pem") {
      const nlohmann::json set = GeneratedSet();
      const bool offCurve = name == "g-off-curve.pem";
      const std::string gy = offCurve
                                 ? mpz_class(mpz_class(set["Gy"].get<std::string>()) + 1).get_str()
                                 : set["Gy"].get<std::string>();
      const std::string h = offCurve
                                ? set["h"].get<std::string>()
                                : mpz_class(mpz_class(set["h"].get<std::string>()) + 1).get_str();
      WriteFile(path, Pem("EC PARAMETERS", Base64(HandMadeParameters(set, gy, h))));
    } else {
      FAIL() << "no recipe for " << name;
    }
  }

  static std::filesystem::path files_;
};

std::filesystem::path KeyFiles::files_;

struct TBadKeyCase {
  const char* Name;
  const char* File;
  const char* Expected;  // part of the error line after "--params <file>: "
};

const TBadKeyCase kBadKeyCases[] = {
    {"TruncatedPem", "truncated.pem", "has no END line"},
    {"WrongLabel", "private-as-public.pem", "is not a PEM encoding of EC parameters or an EC key"},
    {"ForeignLabel", "certificate-label.pem", "\"CERTIFICATE\" is not EC PARAMETERS"},
    {"DerWithTrailingByte", "trailing.der", "1 byte(s) after the end of the DER encoding"},
    {"BinaryFieldCurve", "binary-field.pem", "binary-field curve"},
    {"RsaKey", "rsa.pem", "holds RSA key material"},
    {"EncryptedKey", "encrypted.pem", "encrypted private key"},
    {"Empty", "empty", "is empty"},
    {"MegabyteOfRandomText", "random.bin", ""},
    {"MegabyteOfRandomDer", "random.der", "is not a DER encoding"},
    {"PublicPointOffTheCurve", "off-curve.der", "public key: the point is not on the curve"},
    {"CompressedPointWithoutRoot", "no-square-root.der",
     "public key: the compressed point does not decompress"},
    {"BasePointOffTheCurve", "g-off-curve.pem", "point is not on curve"},
};

void PrintTo(const TBadKeyCase& test, std::ostream* out) {
  *out << test.Name;
}

class BadKeyFile : public KeyFiles, public ::testing::WithParamInterface<TBadKeyCase> {};

TEST_P(BadKeyFile, IsRefusedByEveryCommandWithOneLineAndNothingWritten) {
  const std::string file = Shared(GetParam().File);
  const std::vector<std::vector<std::string>> commands = {
      {"check", "--params", file},
      {"sign", "--params", file, "--hash", "sha256", "--message", "x", "--signature-format", "der",
       "--output", "out.sig"},
      {"verify", "--params", file, "--hash", "sha256", "--message", "x", "--r", "1", "--s", "1"},
      {"export", "--params", file, "--part", "params", "--output", "out.pem"},
  };
  const std::vector<std::string> before = Listing();
  for (const auto& args : commands) {
    TCliRun run;
    Run(args, run);
    EXPECT_EQ(run.Status, 2) << args[0] << ": " << run.Out << run.Err;
    EXPECT_EQ(run.Out, "") << args[0];
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << args[0] << ": " << run.Err;
    const std::string lead = "velmorax-cli: --params " + file;
    EXPECT_EQ(run.Err.rfind(lead, 0), 0u) << args[0] << ": " << run.Err;
    EXPECT_NE(run.Err.find(GetParam().Expected), std::string::npos)
        << args[0] << ": expected \"" << GetParam().Expected << "\" in " << run.Err;
    EXPECT_EQ(Listing(), before) << args[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BadKeyFile, ::testing::ValuesIn(kBadKeyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(KeyFiles, CheckFailsAHandMadeCurveWithAWrongCofactor) {
  // OpenSSL takes the cofactor as written; the Hasse bound shows it cannot be.
  TCliRun run;
  Run({"check", "--params", Shared("wrong-cofactor.pem")}, run);
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_NE(run.Out.find("FAIL     h*n"), std::string::npos) << run.Out;
}

TEST_F(KeyFiles, ExportOfAPublicKeyFileKeepsTheKeyAndCanNotMakeAPrivateOne) {
  TCliRun run;
  Run({"export", "--params", Shared("good.pem"), "--part", "public", "--output", "public.pem"},
      run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string good = ReadFile(Shared("good.pem"));
  const std::string exported = ReadFile(Path("public.pem"));
  EXPECT_NE(good.find(exported), std::string::npos) << exported;

  Run({"export", "--params", "public.pem", "--part", "private"}, run);
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("key \"X\" is missing"), std::string::npos) << run.Err;
  Run({"export", "--params", Shared("good.pem"), "--part", "private", "--format", "der", "--output",
       "private.der"},
      run);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(
      std::filesystem::status(Path("private.der")).permissions() & std::filesystem::perms::all,
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace velmorax::clitest
