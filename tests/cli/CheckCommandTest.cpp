// check on parameter sets made by hand and by other tools: each fault is reported by the
// check that owns it, and checks that would build on a failed one are not run.
#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "velmorax/CurveChecks.h"

namespace velmorax::clitest {
namespace {

using TValues = std::map<std::string, std::string>;

// Binds a reference to the function-local static map from Secp256k1Set. That map is built on its
// first call, so this global never reads a map that has not been initialised yet.
const TValues& kSecp256k1 = Secp256k1Set();

// y^2 = x^3 + x over p = 3 (mod 4) is supersingular: p + 1 points, so n | p + 1 and the
// embedding degree is 2. Here p + 1 = 4n.
const TValues kSupersingular = {
    {"p", "1152921504606849283"},  {"a", "1"},         {"b", "0"},
    {"n", "288230376151712321"},   {"h", "4"},         {"Gx", "1098764238130078260"},
    {"Gy", "298702353701665530"},  {"X", "123456789"}, {"Rx", "279835506068978410"},
    {"Ry", "1102675713463622630"},
};

// y^2 = x^3 + 22x + 9 over GF(10007) has exactly 10007 points: anomalous.
const TValues kAnomalous = {{"p", "10007"}, {"a", "22"}, {"b", "9"},    {"n", "10007"},
                            {"h", "1"},     {"Gx", "2"}, {"Gy", "5702"}};

// The textbook curve y^2 = x^3 + 2x + 2 over GF(17) with 19 points, G = (5, 1).
const TValues kTextbook = {{"p", "17"}, {"a", "2"},  {"b", "2"}, {"n", "19"},
                           {"h", "1"},  {"Gx", "5"}, {"Gy", "1"}};

// Takes the base set by value, so the shared sets stay untouched. Changes are applied before
// removals, so a key named in both lists ends up absent.
TValues With(TValues values, const TValues& changes,
             std::initializer_list<const char*> removed = {}) {
  for (const auto& [key, value] : changes) values[key] = value;
  for (const char* key : removed) values.erase(key);
  return values;
}

// One parameterised case: the set written to set.json, the expected exit status of check, and
// verdicts to match against the JSON report.
struct TCheckCase {
  const char* Name;
  TValues Values;
  // The expected exit status of the check command. 0 also means every reported verdict must be
  // pass, skipped or warn.
  int Status;
  // Expected verdicts, each for the check whose name starts with the given text.
  std::map<std::string, std::string> Verdicts;
};

// Most cases alter one value of secp256k1 by a small step, so each fault has a single owning
// check. Examples: X + 1, n - 1 (even), Gy + 1, a = p, Rx = p + 1, and p + 1 (even).
const TCheckCase kCheckCases[] = {
    {"Secp256k1PassesEveryCheck", kSecp256k1, 0, {{"R = X*G", "pass"}, {"n*R", "pass"}}},
    {"DomainParametersAloneSkipTheKeyChecks",
     With(kSecp256k1, {}, {"X", "Rx", "Ry"}),
     0,
     {{"Rx and Ry", "skipped"}, {"R lies", "skipped"}, {"R = X*G", "skipped"}}},
    {"PublicKeyWithoutPrivateKeySkipsOnlyRxg",
     With(kSecp256k1, {}, {"X"}),
     0,
     {{"R lies", "pass"}, {"R = X*G", "skipped"}}},
    {"WrongPrivateKey",
     With(kSecp256k1, {{"X", "24197857200151252728969465429440056816"}}),
     1,
     {{"R = X*G", "fail"}, {"R lies", "pass"}}},
    {"CompositeOrderStopsTheChecksThatNeedAPrimeN",
     With(
         kSecp256k1,
         {{"n", "115792089237316195423570985008687907852837564279074904382605163141518161494336"}}),
     1,
     {{"n is a prime", "fail"},
      {"n*G", "not run"},
      {"n*R", "not run"},
      {"no small embedding", "not run"},
      {"G lies", "pass"}}},
    {"BasePointOffTheCurve",
     With(
         kSecp256k1,
         {{"Gy", "32670510020758816978083085130507043184471273380659243275938904335757337482425"}}),
     1,
     {{"G lies", "fail"}, {"n*G", "not run"}, {"R = X*G", "not run"}, {"R lies", "pass"}}},
    {"CoefficientOutOfRangeStopsAllPointArithmetic",
     With(
         kSecp256k1,
         {{"a", "115792089237316195423570985008687907853269984665640564039457584007908834671663"}}),
     1,
     {{"a and b", "fail"},
      {"the curve is not singular", "not run"},
      {"G lies", "not run"},
      {"R lies", "not run"},
      {"n*G", "not run"},
      {"R = X*G", "not run"}}},
    {"CoordinateOutOfRange",
     With(kSecp256k1,
          {{"Rx",
            "115792089237316195423570985008687907853269984665640564039457584007908834671664"}}),
     1,
     {{"Rx and Ry", "fail"}, {"R lies", "not run"}, {"R = X*G", "not run"}, {"G lies", "pass"}}},
    {"EvenFieldModulusStopsTheCurveChecks",
     With(
         kSecp256k1,
         {{"p", "115792089237316195423570985008687907853269984665640564039457584007908834671664"}}),
     1,
     {{"p is a prime", "fail"}, {"the curve is not singular", "not run"}, {"G lies", "not run"}}},
    {"FieldOfCharacteristicThree",
     {{"p", "3"}, {"a", "1"}, {"b", "1"}, {"n", "7"}, {"h", "1"}, {"Gx", "0"}, {"Gy", "1"}},
     1,
     {{"p is a prime", "fail"}, {"n is a prime", "pass"}}},
    {"SingularCurve",
     With(kSecp256k1, {{"b", "0"}, {"Gx", "1"}, {"Gy", "1"}}, {"X", "Rx", "Ry"}),
     1,
     {{"the curve is not singular", "fail"}, {"G lies", "pass"}}},
    {"CofactorOutsideTheHasseInterval",
     With(kSecp256k1, {{"h", "2"}}),
     1,
     {{"h*n", "fail"}, {"n*G", "pass"}}},
    {"ZeroCofactor", With(kSecp256k1, {{"h", "0"}}), 1, {{"h*n", "fail"}}},
    {"AnomalousCurve",
     kAnomalous,
     1,
     {{"n differs from p", "fail"},
      {"p is a prime", "pass"},
      {"n is a prime", "pass"},
      {"n*G", "pass"},
      {"h*n", "pass"},
      {"no small embedding", "pass"}}},
    {"SupersingularCurveHasEmbeddingDegreeTwo",
     kSupersingular,
     1,
     {{"no small embedding", "fail"}, {"R = X*G", "pass"}, {"n*G", "pass"}, {"h*n", "pass"}}},
    {"PublicKeyOutsideTheSubgroup",
     With(kSupersingular, {{"Rx", "2"}, {"Ry", "512664101976308529"}}, {"X"}),
     1,
     {{"R lies", "pass"}, {"n*R", "fail"}}},
    // 17 and 19 are below the small-prime table that the library's test divides by first.
    {"TextbookCurveWithSmallPrimes",
     kTextbook,
     1,
     {{"p is a prime", "pass"},
      {"n is a prime", "pass"},
      {"G lies", "pass"},
      {"n*G", "pass"},
      {"h*n", "pass"},
      {"no small embedding", "fail"}}},
    {"TextbookCurveWithCompositeOrder",
     With(kTextbook, {{"n", "18"}}),
     1,
     {{"n is a prime", "fail"}, {"n*G", "not run"}}},
    // Weak but usable: a warning, exit 0 (1 only with --strict).
    {"PrivateKeyAboveTheOrderWarns",
     With(kSecp256k1,
          {{"X",
            "115792089237316195423570985008687907852837564279074904382605163141518161494337"
            "0"}}),
     1,
     {{"X lies in 1 .. n-1", "warn"}, {"R = X*G", "fail"}}},
    {"PrivateKeyPlusTheOrderWarnsButGivesTheSameKey",
     With(
         kSecp256k1,
         {{"X", "115792089237316195423570985008687907852861762136275055635334132606947601551152"}}),
     0,
     {{"X lies in 1 .. n-1", "warn"}, {"R = X*G", "pass"}, {"n has at least 60 bits", "pass"}}},
    {"TinyOrderWarns",
     With(kTextbook, {{"p", "10007"}, {"n", "2"}, {"Gx", "0"}, {"Gy", "0"}, {"b", "0"}}),
     1,
     {{"n has at least 60 bits", "warn"}, {"n*G", "pass"}}},
    // Values beyond what the generator makes are refused before any costly arithmetic.
    {"FieldPrimeOfOverAThousandBits",
     With(kSecp256k1, {{"p", "1" + std::string(400, '0') + "1"}}),
     1,
     {{"p is a prime", "fail"}, {"G lies", "not run"}, {"n*G", "not run"}}},
    {"OrderOfOverAThousandBits",
     With(kSecp256k1, {{"n", "1" + std::string(400, '0') + "1"}}),
     1,
     {{"n is a prime", "fail"}, {"n*G", "not run"}, {"no small embedding", "not run"}}},
    {"AllZeroValuesAreJudgedWithoutArithmeticOnThem",
     {{"p", "0"}, {"a", "0"}, {"b", "0"}, {"n", "0"}, {"h", "0"}, {"Gx", "0"}, {"Gy", "0"}},
     1,
     {{"p is a prime", "fail"},
      {"n is a prime", "fail"},
      {"a and b", "fail"},
      {"Gx and Gy", "fail"},
      {"n*G", "not run"},
      {"no small embedding", "not run"}}},
};

// Makes gtest print a failing parameter by its Name, not as a dump of its bytes.
void PrintTo(const TCheckCase& test, std::ostream* out) {
  *out << test.Name;
}

// A parameterised fixture: each run gets its own temporary folder from CliTest.
class CheckCommand : public CliTest, public ::testing::WithParamInterface<TCheckCase> {};

// Writes the case's set, runs check with JSON output, then compares only the verdicts the case
// names. Any check the case does not name is left unchecked, except under the status-0 rule at the
// end.
TEST_P(CheckCommand, ReportsEachFaultInTheCheckThatOwnsIt) {
  const TCheckCase& test = GetParam();
  WriteFile(Path("set.json"), ParameterJson(test.Values));
  TCliRun run;
  Run({"check", "--params", "set.json", "--format", "json"}, run);
  // The status comes first because the JSON parse below is meaningless if the command refused or
  // crashed; stdout and stderr are shown to explain the failure.
  ASSERT_EQ(run.Status, test.Status) << run.Out << run.Err;
  EXPECT_EQ(run.Err, "");
  const nlohmann::json report = nlohmann::json::parse(run.Out);
  // The report's passed flag must agree with the exit status. With a warning, as in
  // PrivateKeyPlusTheOrder, status 0 still means passed is true.
  EXPECT_EQ(report["passed"], test.Status == 0);
  // Every check appears in the report even when skipped or not run. This is why a case can expect
  // "not run" verdicts at all.
  ASSERT_EQ(report["checks"].size(), static_cast<size_t>(kCurveCheckCount));
  // A prefix may match several checks. For example, "n*G" and "n*R" are distinct prefixes, but a
  // short prefix could match more than one check, and then each match must carry the verdict.
  for (const auto& [prefix, verdict] : test.Verdicts) {
    bool seen = false;
    for (const auto& check : report["checks"]) {
      // rfind with position 0 only looks for the prefix at the start of the name, so this is a
      // starts-with test.
      if (check["check"].get<std::string>().rfind(prefix, 0) != 0) continue;
      seen = true;
      EXPECT_EQ(check["verdict"], verdict) << check.dump();
    }
    // Guards against a prefix that matches nothing, which would otherwise pass silently.
    EXPECT_TRUE(seen) << "no check named " << prefix;
  }
  // A status of 0 must not hide a fail or a "not run". Only pass, skipped and warn are allowed in
  // a passing report.
  if (test.Status == 0) {
    for (const auto& check : report["checks"]) {
      EXPECT_TRUE(check["verdict"] == "pass" || check["verdict"] == "skipped" ||
                  check["verdict"] == "warn")
          << check.dump();
    }
  }
}

// The name generator turns each case's Name into the test name. The Names must therefore be unique
// and valid as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(HandMadeSets, CheckCommand, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.Name); });

using CheckText = CliTest;

// Text output for the supersingular set: one line per check, then a summary. Each line has a
// verdict word padded to nine columns, the check name, and after a colon the reason.
TEST_F(CheckText, PrintsOneVerdictLinePerCheckAndASummary) {
  WriteFile(Path("set.json"), ParameterJson(kSupersingular));
  TCliRun run;
  Run({"check", "--params", "set.json"}, run);
  EXPECT_EQ(run.Status, 1);
  // kCurveCheckCount verdict lines plus one summary line, each ending in a newline.
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), kCurveCheckCount + 1) << run.Out;
  EXPECT_NE(run.Out.find("PASS     n is a prime\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("FAIL     no small embedding degree (n divides no p^k - 1 for k <= 20): "
                         "n divides p^2 - 1 (embedding degree 2)\n"),
            std::string::npos)
      << run.Out;
  // n = 288230376151712321 lies between 2^58 = 288230376151711744 and 2^59, so it has 59 bits: one
  // short of 60, which gives a warning rather than a failure.
  EXPECT_NE(run.Out.find("WARN     n has at least 60 bits: n has only 59 bits"), std::string::npos)
      << run.Out;
  // Here h*n = 4 * 288230376151712321 = 1152921504606849284 = p + 1, so this check fails as well
  // as the embedding check.
  EXPECT_NE(run.Out.find("FAIL     the curve is not supersingular (h*n differs from p + 1): "
                         "h*n = p + 1: the curve is supersingular (trace 0, embedding degree 2)\n"),
            std::string::npos)
      << run.Out;
  // The two failures are the embedding and supersingular checks, and the one warning is the 59-bit
  // order. Nothing is not run, since every precondition check passes.
  EXPECT_NE(run.Out.find("The parameters fail: 2 check(s) failed, 0 not run, 1 warning(s).\n"),
            std::string::npos)
      << run.Out;
}

}  // namespace
}  // namespace velmorax::clitest

namespace velmorax::clitest {
namespace {

using CheckWarnings = CliTest;

// The same set is checked twice in the same folder: first plainly, then with --strict, which turns
// a lone warning into exit 1.
TEST_F(CheckWarnings, PassWithAWarnLineAndFailOnlyWhenStrict) {
  // X + n gives the same public key, but a key should lie below n.
  WriteFile(
      Path("set.json"),
      ParameterJson(With(
          kSecp256k1,
          {{"X",
            "115792089237316195423570985008687907852861762136275055635334132606947601551152"}})));
  // run is reused for both invocations; each Run overwrites Status, Out and Err.
  TCliRun run;
  Run({"check", "--params", "set.json"}, run);
  EXPECT_EQ(run.Status, 0) << run.Out;
  // The warning line keeps the same layout as failures: verdict word, check name, then the reason
  // after a colon.
  EXPECT_NE(run.Out.find("WARN     X lies in 1 .. n-1: X is not below n"), std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("The parameters pass every check, 1 warning(s).\n"), std::string::npos)
      << run.Out;
  // With --strict, the summary still counts zero failed checks, but the set no longer passes.
  Run({"check", "--params", "set.json", "--strict"}, run);
  EXPECT_EQ(run.Status, 1) << run.Out;
  EXPECT_NE(run.Out.find("The parameters fail: 0 check(s) failed, 0 not run, 1 warning(s).\n"),
            std::string::npos)
      << run.Out;
}

}  // namespace
}  // namespace velmorax::clitest
