// `velmorax-cli sign` and `velmorax-cli verify`: the window's "Sign " and "Verify" on a
// parameter file and a UTF-8 message.
#pragma once

#include <ostream>
#include <string>

namespace velmorax {

// Largest message file read. Only the leading bitlen(n) - 1 bits of a message are signed,
// but the whole file must be valid UTF-8, so it is read whole.
constexpr size_t kMaxMessageFileBytes = 64u << 20;

// Where the message comes from: --message TEXT or --message-file FILE ("-" for standard
// input), exactly one of them.
struct TMessageOptions {
  std::string Text;
  std::string File;
  bool HasText = false;
  bool HasFile = false;
};

struct TSignOptions {
  std::string Params;
  std::string Index;  // --index: which set of a file of several; empty when not given
  TMessageOptions Message;
  std::string Format = "text";
  std::string Output;
  bool HasOutput = false;
};

struct TVerifyOptions {
  std::string Params;
  std::string Index;  // --index: which set of a file of several; empty when not given
  TMessageOptions Message;
  std::string R;
  std::string S;
  std::string Format = "text";
};

// Signs the message with the file's X and a fresh nonce; writes r and s. Returns the exit
// status; throws EBadInput for a bad input (nothing is written then).
int RunSign(const TSignOptions& options, std::ostream& out);

// Verifies r and s; writes the window's answer. Returns 0 when valid, 1 when not; throws
// EBadInput for a bad input.
int RunVerify(const TVerifyOptions& options, std::ostream& out);

}  // namespace velmorax
