// `velmorax-cli generate`: domain parameters and a key pair, as "Gen Params" makes them or
// from a chosen size or start value, with a chosen group shape or deliberately weak, one set
// or a batch on several threads.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace velmorax {

// Field sizes --field-bits accepts, and the bit lengths a --start value may have.
constexpr uint32_t kMinFieldBits = 32;
constexpr uint32_t kMaxFieldBits = 1024;
// The window's minimum size of n, used when the start is drawn as the window draws it.
constexpr int32_t kWindowOrderBits = 60;
// The smallest start the window's draw makes has 62 bits (eight characters of text), so a
// larger minimum order could keep the search running without end.
constexpr int32_t kWindowMaxOrderBits = 61;
// Below this, n could be a prime of the small-prime table that the order screening removes.
constexpr int32_t kSmallestOrderBits = 16;
// How far below the start's size n may be by default: a cofactor of up to 16 bits.
constexpr int32_t kDefaultOrderMargin = 16;
constexpr int64_t kMaxCount = 10000;
constexpr int64_t kMaxThreads = 256;
constexpr int64_t kMaxCofactorBound = 1000000000000000000;  // 10^18

// The options as given on the command line; Has* tells whether an option was given.
struct TGenerateOptions {
  std::string FieldBits;
  std::string Start;
  std::string OrderBits;
  std::string PrivateKey;
  std::string Count = "1";
  std::string Format = "text";
  std::string Output;
  std::string MaxCofactor;
  std::string Discriminant;
  std::string Weak;
  std::string Threads;
  bool PrimeOrder = false;
  bool HasFieldBits = false;
  bool HasStart = false;
  bool HasOrderBits = false;
  bool HasPrivateKey = false;
  bool HasOutput = false;
  bool HasMaxCofactor = false;
  bool HasDiscriminant = false;
  bool HasWeak = false;
  bool HasThreads = false;
};

// Generates the parameter sets asked for and writes them to out or to the output file. err
// gets the warning for weak curves, and progress when errIsTerminal. Ctrl-C (SIGINT) or
// SIGTERM stops the run: nothing is written to --output then, and the status is 130.
// Returns the exit status; throws EBadInput for a bad option (nothing is written then).
int RunGenerate(const TGenerateOptions& options, std::ostream& out, std::ostream& err,
                bool errIsTerminal);

// Exit status of a run stopped by Ctrl-C (128 + SIGINT, as shells report it).
constexpr int kExitInterrupted = 130;

}  // namespace velmorax
