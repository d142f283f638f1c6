// The command line's argument handling through RunCli: the input, cut at NUL bytes, is the
// argument list. Whatever it is, the status is 0, 1 or 2, and a refusal is exactly one line
// on standard error, starting with the program's name, with nothing a terminal would act on.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CliApp.h"
#include "FuzzSupport.h"

using namespace velmorax;
using namespace velmorax::fuzz;

namespace {

// A valid set and a message in a folder of the target's own, so that sign, verify and check
// get past the files to their deeper steps. The names are short for the fuzzer to find.
void PrepareFolder() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("velmorax-fuzz-cli-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  std::ofstream("k") << R"({"p":"1152921504606849283","a":"1","b":"0","n":"288230376151712321",)"
                        R"("h":"4","Gx":"1098764238130078260","Gy":"298702353701665530",)"
                        R"("X":"123456789","Rx":"279835506068978410","Ry":"1102675713463622630"})";
  std::ofstream("m") << "Pay Bob 10 EUR";
}

// Arguments that could make a run slow or wait (a curve search, standard input) or reach
// outside the folder are skipped: the search and the files have targets of their own.
bool Usable(const std::vector<std::string>& args) {
  bool generate = false, help = false;
  for (const std::string& arg : args) {
    if (arg == "-" || arg.find('/') != std::string::npos || arg.find("--output") == 0 ||
        arg.size() > 2000) {
      return false;
    }
    if (arg == "generate") generate = true;
    if (arg == "--help" || arg == "-h" || arg == "--version") help = true;
  }
  return !generate || help;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PrepareFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  std::vector<std::string> args = SplitInput(data, size, '\0', 64);
  if (!Usable(args)) return 0;
  std::vector<const char*> argv = {"velmorax-cli"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out, err;
  const int status = RunCli(static_cast<int>(argv.size()), argv.data(), out, err);
  FUZZ_CHECK(status >= 0 && status <= 2, "status is 0, 1 or 2");
  const std::string line = err.str();
  if (status == 2) {
    FUZZ_CHECK(line.rfind("velmorax-cli: ", 0) == 0, "refusal starts with the name: " + line);
    FUZZ_CHECK(line.find('\n') == line.size() - 1, "refusal is one line: " + line);
    FUZZ_CHECK(line.rfind("velmorax-cli: internal error", 0) != 0, "no internal error: " + line);
  } else {
    FUZZ_CHECK(line.empty(), "nothing on standard error unless refused: " + line);
  }
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(c == '\n' || (byte >= 0x20 && byte < 0x7F), "error line is printable: " + line);
  }
  return 0;
}
