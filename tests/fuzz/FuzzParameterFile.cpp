// Parameter files, JSON and text: any bytes are either refused with one EBadInput line or
// read into a set that writes back, in both forms, to text that reads as the same set; a
// complete set then goes through every check and the refusals of sign and verify.
#include <functional>

#include "CliError.h"
#include "FuzzSupport.h"
#include "ParameterChecks.h"
#include "ParameterFile.h"

using namespace velmorax;
using namespace velmorax::fuzz;

namespace {

constexpr uint32_t kCheckKeys = FieldBit(pfP) | FieldBit(pfA) | FieldBit(pfB) | FieldBit(pfN) |
                                FieldBit(pfH) | FieldBit(pfGx) | FieldBit(pfGy);

bool SameSet(const TParameterSet& a, const TParameterSet& b) {
  if (a.Present != b.Present) return false;
  for (const TParameterFieldInfo& info : ParameterFields) {
    if (HasField(a, info.Field) && Decimal(a.*info.Member) != Decimal(b.*info.Member)) {
      return false;
    }
  }
  return true;
}

void CheckOneLine(const EBadInput& error) {
  const std::string line = error.what();
  FUZZ_CHECK(line.rfind("--params fuzz", 0) == 0, "error names the file: " + line);
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte >= 0x20 && byte < 0x7F, "error line is printable ASCII: " + line);
  }
}

void ReadsBackAs(const std::string& text, const TParameterSet& set) {
  TParameterSet again;
  try {
    ParseParameterText("--params fuzz", text, 0, "check", 0, again);
  } catch (const EBadInput& error) {
    FUZZ_CHECK(false, std::string("written set is refused: ") + error.what());
  }
  FUZZ_CHECK(SameSet(set, again), "written set reads back differently: " + text);
}

void RefusalIsOneLine(const std::function<void()>& use) {
  try {
    use();
  } catch (const EBadInput& error) {
    CheckOneLine(error);
  }
}

// Reads content choosing the set index (0: none), and follows an accepted set through.
void ReadAndUse(const std::string& content, uint32_t index) {
  TParameterSet set;
  try {
    ParseParameterText("--params fuzz", content, 0, "check", index, set);
  } catch (const EBadInput& error) {
    CheckOneLine(error);
    return;
  }
  std::string json, text;
  FormatParameterSetJson(set, json);
  FormatParameterSetText(set, text);
  ReadsBackAs(json, set);
  // A set of unknown keys only is empty, and so is its text form, which reads as no set.
  if (set.Present != 0) ReadsBackAs(text, set);
  if ((set.Present & kCheckKeys) != kCheckKeys) return;

  std::vector<TCheckResult> results;
  RunParameterChecks(set, results);
  FUZZ_CHECK(results.size() == kCurveCheckCount, "one result per check");
  for (const TCheckResult& result : results) {
    FUZZ_CHECK((result.Verdict == vdPass) == result.Detail.empty(),
               "a detail exactly when not passed: " + result.Name);
  }
  if (HasField(set, pfX)) RefusalIsOneLine([&] { RequireSigningParameters("--params fuzz", set); });
  if (HasField(set, pfRx)) {
    RefusalIsOneLine([&] { RequireVerifyingParameters("--params fuzz", set); });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const std::string content(reinterpret_cast<const char*>(data), size);
  ReadAndUse(content, 0);
  // A file of several sets is read once more with one of them chosen.
  ReadAndUse(content, 1 + size % 4);
  return 0;
}
