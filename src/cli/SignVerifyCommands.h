// `velmorax-cli sign` and `velmorax-cli verify`: the window's "Sign " and "Verify" on a
// parameter file and a UTF-8 message, or standard hashed ECDSA with the signature in the
// byte forms other tools exchange.
#pragma once

#include <ostream>
#include <string>

namespace velmorax {

// Largest message file read. The window's scheme signs only the leading bitlen(n) - 1 bits
// of a message, but the whole file must be valid UTF-8; a hash reads it all anyway.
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
  std::string Hash = "none";
  std::string Format = "text";
  std::string SignatureFormat;
  std::string Output;
  bool HasFormat = false;
  bool HasSignatureFormat = false;
  bool HasOutput = false;
};

struct TVerifyOptions {
  std::string Params;
  std::string Index;  // --index: which set of a file of several; empty when not given
  TMessageOptions Message;
  std::string Hash = "none";
  std::string R;
  std::string S;
  std::string Signature;
  std::string SignatureFormat = "der";
  std::string Format = "text";
  bool HasR = false;
  bool HasS = false;
  bool HasSignature = false;
  bool HasSignatureFormat = false;
};

// Signs the message with the file's X and a fresh nonce: the window's scheme under
// --hash none, else ECDSA on the leftmost bitlen(n) bits of the digest. Writes r and s in
// the chosen form. Returns the exit status; throws EBadInput for a bad input (nothing is
// written then).
int RunSign(const TSignOptions& options, std::ostream& out);

// Verifies r and s (from --r/--s or a signature file); writes the window's answer. Returns 0
// when valid, 1 when not (a malformed signature file too, with its fault on err); throws
// EBadInput for a bad input.
int RunVerify(const TVerifyOptions& options, std::ostream& out, std::ostream& err);

}  // namespace velmorax
