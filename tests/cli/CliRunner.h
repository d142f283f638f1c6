// Runs the built velmorax-cli as a script would: real files in a fresh temporary folder,
// standard output, standard error and the exit status captured.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace velmorax::clitest {

struct TCliRun {
  int Status = -1;  // exit status, or -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// A temporary folder per test, removed afterwards, with the program run from inside it.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = std::filesystem::temp_directory_path() /
           ("velmorax-cli-" + name + "-" + std::to_string(seed()));
    std::filesystem::create_directories(dir_);
  }

  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

  // run := velmorax-cli with args, standard input from stdinPath (empty: /dev/null),
  // standard output to stdoutPath (empty: captured in run.Out).
  void Run(const std::vector<std::string>& args, TCliRun& run, const std::string& stdinPath = "",
           const std::string& stdoutPath = "") const {
    RunProgram(VELMORAX_CLI_PATH, args, run, stdinPath, stdoutPath);
  }

  // run := program (a path, or a name looked up in PATH, e.g. "openssl") with args, in the
  // test's folder like Run.
  void RunProgram(const std::string& program, const std::vector<std::string>& args, TCliRun& run,
                  const std::string& stdinPath = "", const std::string& stdoutPath = "") const {
    const std::string outPath = (dir_ / ".stdout").string();
    const std::string errPath = (dir_ / ".stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 0, stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1,
                                     stdoutPath.empty() ? outPath.c_str() : stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Relative names in the arguments refer to the test's folder.
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << "cannot start " << program;
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = ReadFile(outPath);
    run.Err = ReadFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
  }

  // The names in the folder, the captured streams excluded.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path dir_;
};

// A refusal as every command gives one: status 2, nothing on standard output, one line on
// standard error that contains expected.
inline void ExpectOneLineRefusal(const TCliRun& run, const std::string& expected) {
  SCOPED_TRACE(expected);
  EXPECT_EQ(run.Status, 2) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
  EXPECT_NE(run.Err.find(expected), std::string::npos)
      << "expected \"" << expected << "\" in " << run.Err;
}

// The keys of a parameter set, in the order generate writes them.
inline const std::vector<std::string>& ParameterKeys() {
  static const std::vector<std::string> keys = {"p",  "a",  "b", "n",  "h", "D",
                                                "Gx", "Gy", "X", "Rx", "Ry"};
  return keys;
}

// secp256k1 as published (SEC 2), with a key pair computed independently of this program: a
// valid set that costs no generation.
inline const std::map<std::string, std::string>& Secp256k1Set() {
  static const std::map<std::string, std::string> values = {
      {"p", "115792089237316195423570985008687907853269984665640564039457584007908834671663"},
      {"a", "0"},
      {"b", "7"},
      {"n", "115792089237316195423570985008687907852837564279074904382605163141518161494337"},
      {"h", "1"},
      {"Gx", "55066263022277343669578718895168534326250603453777594175500187360389116729240"},
      {"Gy", "32670510020758816978083085130507043184471273380659243275938904335757337482424"},
      {"X", "24197857200151252728969465429440056815"},
      {"Rx", "66701589870408866884194589036195113223242472088262325234678898519929457983326"},
      {"Ry", "52545410760666026418058318722090664308510196566215982788397492515786674633211"},
  };
  return values;
}

// A parameter set as JSON text with every value a decimal string.
inline std::string ParameterJson(const std::map<std::string, std::string>& values) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : values) object[key] = value;
  return object.dump();
}

// The value after "label : " on its own line of text output; empty when absent.
inline std::string LabelledValue(const std::string& text, const std::string& label) {
  std::istringstream lines(text);
  std::string line;
  const std::string prefix = label + " : ";
  while (std::getline(lines, line)) {
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return "";
}

}  // namespace velmorax::clitest
