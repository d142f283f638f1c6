// `velmorax-cli generate`: domain parameters and a key pair, as "Gen Params" makes them or
// from a chosen size or start value.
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

// The options as given on the command line; Has* tells whether an option was given.
struct TGenerateOptions {
  std::string FieldBits;
  std::string Start;
  std::string OrderBits;
  std::string PrivateKey;
  std::string Count = "1";
  std::string Format = "text";
  std::string Output;
  bool HasFieldBits = false;
  bool HasStart = false;
  bool HasOrderBits = false;
  bool HasPrivateKey = false;
  bool HasOutput = false;
};

// Generates the parameter sets asked for and writes them to out or to the output file.
// Returns the exit status; throws EBadInput for a bad option (nothing is written then).
int RunGenerate(const TGenerateOptions& options, std::ostream& out);

}  // namespace velmorax
