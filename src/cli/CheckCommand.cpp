/*
 * Reads one parameter set, runs every check on it and reports the verdicts as text or as one JSON
 * line. The source must supply p, a, b, n, h, Gx and Gy; X and the public point are used only when
 * present. AllChecksPassed turns the list of results into a single pass flag, and the Strict
 * option is handed to it. That flag chooses the summary wording and the exit status, so the
 * printed report and the status always agree.
 */
#include "CheckCommand.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "CliError.h"
#include "OutputFormat.h"
#include "ParameterChecks.h"
#include "ParameterFile.h"

namespace velmorax {

namespace {

// X and R are optional: domain parameters without a key pair are checked as well.
constexpr uint32_t kCheckKeys = FieldBit(pfP) | FieldBit(pfA) | FieldBit(pfB) | FieldBit(pfN) |
                                FieldBit(pfH) | FieldBit(pfGx) | FieldBit(pfGy);

// How a verdict reads in each form: a column word for the text output, a JSON value.
struct TVerdictName {
  const char* Word;
  const char* Key;
};

// Gives each verdict its text column word and its JSON string; a value outside the enumeration
// falls through to "?".
TVerdictName NameOf(TVerdict verdict) {
  switch (verdict) {
    case vdPass:
      return {"PASS", "pass"};
    case vdFail:
      return {"FAIL", "fail"};
    case vdNotRun:
      return {"NOT RUN", "not run"};
    case vdWarn:
      return {"WARN", "warn"};
    case vdNotApplicable:
      return {"SKIPPED", "skipped"};
  }
  return {"?", "?"};
}

void WriteText(const std::vector<TCheckResult>& results, bool passed, std::ostream& out) {
  size_t failed = 0;
  size_t notRun = 0;
  size_t warnings = 0;
  for (const TCheckResult& result : results) {
    std::string word = NameOf(result.Verdict).Word;
    // Pads to 9 columns, so the longest words, "NOT RUN" and "SKIPPED", still get two spaces
    // before the check's name.
    word.resize(9, ' ');
    out << word << result.Name;
    if (!result.Detail.empty()) out << ": " << result.Detail;
    out << "\n";
    // Only fails, not-runs and warnings are counted; PASS and SKIPPED lines add nothing to the
    // summary.
    if (result.Verdict == vdFail) ++failed;
    if (result.Verdict == vdNotRun) ++notRun;
    if (result.Verdict == vdWarn) ++warnings;
  }
  const std::string warned = warnings == 0 ? "" : ", " + std::to_string(warnings) + " warning(s)";
  if (passed) {
    out << "The parameters pass every check" << warned << ".\n";
  } else {
    // The set can fail with zero failed checks. Under Strict, a single warning gives "0 check(s)
    // failed, 0 not run, 1 warning(s)".
    out << "The parameters fail: " << failed << " check(s) failed, " << notRun << " not run"
        << warned << ".\n";
  }
}

void WriteJson(const std::vector<TCheckResult>& results, bool passed, std::ostream& out) {
  // ordered_json keeps the keys in insertion order, so "passed" comes before "checks". dump()
  // without an indent writes the whole report on one line.
  nlohmann::ordered_json checks = nlohmann::ordered_json::array();
  for (const TCheckResult& result : results) {
    checks.push_back({{"check", result.Name},
                      {"verdict", NameOf(result.Verdict).Key},
                      {"detail", result.Detail}});
  }
  nlohmann::ordered_json report = {{"passed", passed}, {"checks", checks}};
  out << report.dump() << "\n";
}

}  // namespace

int RunCheck(const TCheckOptions& options, std::ostream& out) {
  TOutputFormat format = ofText;
  ParseOutputFormat(options.Format, format);
  TParameterSet set;
  std::string where;
  ReadParameterSource(options.Source, kCheckKeys, "check", set, where);
  std::vector<TCheckResult> results;
  RunParameterChecks(set, results);
  bool passed = false;
  AllChecksPassed(results, options.Strict, passed);
  if (format == ofJson) {
    WriteJson(results, passed, out);
  } else {
    WriteText(results, passed, out);
  }
  return passed ? kExitSuccess : kExitNegative;
}

}  // namespace velmorax
