// generate with a group shape, weak kinds and threads: every shape against the CM identity
// #E = p + 1 - t with 4p = t^2 + D*v^2 on GMP, byte-identical batches for any number of
// threads, a clean stop on Ctrl-C, and one clear line for each bad combination.
#include <fcntl.h>
#include <gmpxx.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "CliRunner.h"

namespace velmorax::clitest {
namespace {

using GenerateShape = CliTest;

mpz_class Z(const nlohmann::json& value) {
  return mpz_class(value.get<std::string>());
}

std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> sets;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) sets.push_back(nlohmann::json::parse(line));
  return sets;
}

// t = p + 1 - h*n is a trace of D's CM curves: 4p - t^2 = D*v^2 (t = 0 for supersingular
// curves, whose p is inert), and n is prime.
void ExpectCmIdentity(const nlohmann::json& set) {
  SCOPED_TRACE(set.dump());
  const mpz_class p = Z(set["p"]), h = Z(set["h"]), n = Z(set["n"]), D = Z(set["D"]);
  const mpz_class t = p + 1 - h * n;
  EXPECT_NE(mpz_probab_prime_p(n.get_mpz_t(), 30), 0);
  if (set.contains("weak") && set["weak"] == "supersingular") {
    EXPECT_EQ(t, 0);
    return;
  }
  const mpz_class rest = 4 * p - t * t;
  ASSERT_TRUE(mpz_divisible_p(rest.get_mpz_t(), D.get_mpz_t()));
  const mpz_class square = rest / D;
  EXPECT_TRUE(mpz_perfect_square_p(square.get_mpz_t()));
}

TEST_F(GenerateShape, EveryShapeKeepsItsPromise) {
  const struct {
    std::vector<std::string> args;
    const char* weak;  // "" when the curve is not weak
  } cases[] = {
      {{"--field-bits", "160", "--prime-order"}, ""},
      {{"--field-bits", "256", "--prime-order"}, ""},
      {{"--field-bits", "192", "--max-cofactor", "4"}, ""},
      {{"--field-bits", "64", "--discriminant", "1"}, ""},
      {{"--field-bits", "64", "--discriminant", "2"}, ""},
      {{"--field-bits", "64", "--discriminant", "3"}, ""},
      {{"--field-bits", "64", "--discriminant", "7"}, ""},
      {{"--field-bits", "64", "--discriminant", "11"}, ""},
      {{"--field-bits", "64", "--discriminant", "19"}, ""},
      {{"--field-bits", "64", "--discriminant", "43"}, ""},
      {{"--field-bits", "64", "--discriminant", "67"}, ""},
      {{"--field-bits", "64", "--discriminant", "163", "--prime-order"}, ""},
      {{"--field-bits", "160", "--weak", "anomalous"}, "anomalous"},
      {{"--field-bits", "128", "--weak", "supersingular"}, "supersingular"},
      {{"--field-bits", "96", "--weak", "small-subgroup"}, "small-subgroup"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"generate", "--format", "json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    TCliRun run;
    Run(args, run);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const nlohmann::json set = nlohmann::json::parse(run.Out);
    ExpectCmIdentity(set);
    const mpz_class p = Z(set["p"]), h = Z(set["h"]), n = Z(set["n"]);
    for (size_t i = 0; i + 1 < c.args.size(); ++i) {
      if (c.args[i] == "--discriminant") {
        EXPECT_EQ(set["D"], c.args[i + 1]);
      }
      if (c.args[i] == "--max-cofactor") {
        EXPECT_LE(h, mpz_class(c.args[i + 1]));
      }
      if (c.args[i] == "--prime-order") {
        EXPECT_EQ(h, 1);
      }
    }
    if (std::string(c.weak).empty()) {
      EXPECT_EQ(run.Err, "");
      EXPECT_FALSE(set.contains("weak"));
      continue;
    }
    EXPECT_EQ(set["weak"], c.weak);
    EXPECT_NE(run.Err.find("warning: deliberately weak curves (" + std::string(c.weak)),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    if (set["weak"] == "anomalous") {
      EXPECT_EQ(h * n, p);
    }
    if (set["weak"] == "supersingular") {
      EXPECT_EQ(h * n, p + 1);
    }
    if (set["weak"] == "small-subgroup") {
      EXPECT_GE(mpz_sizeinbase(n.get_mpz_t(), 2), 16u);
      EXPECT_LE(mpz_sizeinbase(n.get_mpz_t(), 2), 20u);
    }
  }
}

TEST_F(GenerateShape, ThreadsGiveByteIdenticalBatches) {
  const std::vector<std::string> base = {
      "generate",  "--start",  "1461501637330902918203684832716283019655932542983",  // 2^160+7
      "--count",   "24",       "--private-key",
      "987654321", "--format", "json"};
  const std::vector<std::vector<std::string>> shapes = {{}, {"--prime-order"}};
  for (const auto& shape : shapes) {
    std::vector<std::string> one = base, four = base;
    one.insert(one.end(), shape.begin(), shape.end());
    four.insert(four.end(), shape.begin(), shape.end());
    one.insert(one.end(), {"--threads", "1"});
    four.insert(four.end(), {"--threads", "4"});
    TCliRun single, several;
    Run(one, single);
    Run(four, several);
    ASSERT_EQ(single.Status, 0) << single.Err;
    ASSERT_EQ(several.Status, 0) << several.Err;
    EXPECT_EQ(single.Out, several.Out);
    // Standard error is no terminal here: no progress, nothing at all.
    EXPECT_EQ(single.Err, "");
    EXPECT_EQ(several.Err, "");
    const std::vector<nlohmann::json> sets = JsonLines(single.Out);
    ASSERT_EQ(sets.size(), 24u);
    for (size_t i = 1; i < sets.size(); ++i) EXPECT_LT(Z(sets[i - 1]["p"]), Z(sets[i]["p"]));
  }
}

TEST_F(GenerateShape, CtrlCStopsWithoutWritingTheOutputFile) {
  const std::string outPath = Path("batch.json").string();
  const std::string logPath = Path("err.txt").string();
  std::vector<std::string> args = {VELMORAX_CLI_PATH, "generate", "--field-bits", "1024",
                                   "--count",         "10000",    "--output",     outPath};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, VELMORAX_CLI_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const std::string err = ReadFile(logPath);
  EXPECT_NE(err.find("interrupted after"), std::string::npos) << err;
  EXPECT_NE(err.find("--output was not written"), std::string::npos) << err;
  EXPECT_EQ(Listing(), std::vector<std::string>{"err.txt"});
}

TEST_F(GenerateShape, RefusesEachBadCombinationInOneLine) {
  const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"--discriminant", "5"}, "--discriminant: 5 is not a class-number-one discriminant"},
      {{"--discriminant", "164"}, "--discriminant:"},
      {{"--prime-order", "--discriminant", "2"},
       "--discriminant 2: gives an even group order (its traces are even), so --prime-order"},
      {{"--max-cofactor", "1", "--discriminant", "1"}, "so --max-cofactor 1 cannot be met"},
      {{"--prime-order", "--max-cofactor", "2"}, "--prime-order: cannot be combined with"},
      {{"--max-cofactor", "0"}, "--max-cofactor:"},
      {{"--weak", "strong"}, "--weak: \"strong\" is not a weak kind"},
      {{"--weak", "anomalous", "--prime-order"}, "--weak: cannot be combined with --prime-order"},
      {{"--weak", "anomalous", "--discriminant", "7"}, "--discriminant 7: has no anomalous"},
      {{"--weak", "supersingular", "--discriminant", "11"},
       "--discriminant 11: supersingular curves are built with D = 1"},
      {{"--weak", "small-subgroup", "--field-bits", "64", "--order-bits", "40"},
       "--order-bits: cannot be combined with --weak small-subgroup"},
      {{"--threads", "0"}, "--threads:"},
      {{"--threads", "257"}, "--threads:"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"generate"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    TCliRun run;
    Run(args, run);
    ExpectOneLineRefusal(run, c.expected);
  }
}

}  // namespace
}  // namespace velmorax::clitest
