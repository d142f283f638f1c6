#include "SignVerifyCommands.h"

#include <nlohmann/json.hpp>

#include "AtomicFile.h"
#include "CliError.h"
#include "DecimalInput.h"
#include "InputFile.h"
#include "OutputFormat.h"
#include "ParameterChecks.h"
#include "ParameterFile.h"
#include "Utf8.h"
#include "velmorax/ECDSA.h"
#include "velmorax/Random.h"

namespace velmorax {

namespace {

const char* const kValidAnswer = "Signature is valid. && so are the KEYS!";
const char* const kNotValidAnswer = "Signature is not valid.";

constexpr uint32_t kSignKeys = FieldBit(pfP) | FieldBit(pfA) | FieldBit(pfB) | FieldBit(pfN) |
                               FieldBit(pfGx) | FieldBit(pfGy) | FieldBit(pfX);
constexpr uint32_t kVerifyKeys = FieldBit(pfP) | FieldBit(pfA) | FieldBit(pfB) | FieldBit(pfN) |
                                 FieldBit(pfGx) | FieldBit(pfGy) | FieldBit(pfRx) | FieldBit(pfRy);

// A file name as an error line shows it.
std::string Shown(const std::string& path) {
  std::string shown;
  ShowForMessage(path, shown);
  return shown;
}

void ReadMessage(const TMessageOptions& options, std::u16string& message) {
  if (options.HasText == options.HasFile) {
    throw EBadInput(options.HasText ? "--message: cannot be combined with --message-file"
                                    : "--message: one of --message or --message-file is required");
  }
  std::string bytes;
  std::string where = "--message";
  if (options.HasFile) {
    ReadInputFile("--message-file", options.File, kMaxMessageFileBytes, bytes);
    where = "--message-file " + Shown(options.File);
  } else {
    bytes = options.Text;
  }
  bool ok = false;
  size_t badOffset = 0;
  DecodeUtf8(bytes, message, ok, badOffset);
  if (!ok) {
    throw EBadInput(where + ": is not valid UTF-8 (bad byte sequence at byte offset " +
                    std::to_string(badOffset) + ")");
  }
}

}  // namespace

int RunSign(const TSignOptions& options, std::ostream& out) {
  TOutputFormat format = ofText;
  ParseOutputFormat(options.Format, format);
  if (options.HasOutput) {
    RequireOutputTarget("--output", options.Output);
    RequireDistinctFiles("--output", options.Output, "--params", options.Params);
    if (options.Message.HasFile) {
      RequireDistinctFiles("--output", options.Output, "--message-file", options.Message.File);
    }
  }
  std::u16string message;
  ReadMessage(options.Message, message);
  if (message.empty()) {
    throw EBadInput((options.Message.HasFile ? "--message-file " + Shown(options.Message.File)
                                             : std::string("--message")) +
                    ": is empty; there is nothing to sign");
  }
  TParameterSet set;
  uint32_t index = 0;
  ParseSetIndex(options.Index, index);
  ReadParameterFile(options.Params, kSignKeys, "sign", index, set);
  const std::string where = "--params " + Shown(options.Params);
  RequireSigningParameters(where, set);

  TBigInt nonce;
  RandomScalar(set.N, nonce);
  TECPoint G;
  MakePoint(set.Gx, set.Gy, G);
  std::string r, s;
  EcdsaSign(message, set.P, set.A, set.X, set.N, nonce, G, r, s);
  // Signing gives up, with empty texts, only after a long run of unusable nonces, which a
  // prime n that is the order of G rules out; the checks above make it a should-not-happen.
  if (r.empty() || s.empty()) {
    throw EBadInput(where + ": no nonce gave a signature; n is not the prime order of G");
  }

  std::string text;
  if (format == ofJson) {
    nlohmann::ordered_json object = {{"r", r}, {"s", s}};
    text = object.dump() + "\n";
  } else {
    text = "r : " + r + "\ns : " + s + "\n";
  }
  WriteResult("--output", options.HasOutput ? options.Output : "-", text, faUmask, out);
  return kExitSuccess;
}

int RunVerify(const TVerifyOptions& options, std::ostream& out) {
  TOutputFormat format = ofText;
  ParseOutputFormat(options.Format, format);
  std::u16string message;
  ReadMessage(options.Message, message);
  // r and s are judged by the verification itself (a value outside 1 .. n - 1 is simply
  // not valid), but they must be numbers.
  TBigInt value;
  ParseDecimalField("--r", options.R, srAnySign, value);
  ParseDecimalField("--s", options.S, srAnySign, value);

  TParameterSet set;
  uint32_t index = 0;
  ParseSetIndex(options.Index, index);
  ReadParameterFile(options.Params, kVerifyKeys, "verify", index, set);
  RequireVerifyingParameters("--params " + Shown(options.Params), set);

  TECPoint G, R;
  MakePoint(set.Gx, set.Gy, G);
  MakePoint(set.Rx, set.Ry, R);
  bool valid = false;
  try {
    EcdsaVerify(message, options.R, options.S, set.P, set.A, set.N, G, R, valid);
  } catch (const EConvertError& error) {
    throw EBadInput(std::string("--r/--s: ") + error.what());
  }

  const char* answer = valid ? kValidAnswer : kNotValidAnswer;
  if (format == ofJson) {
    nlohmann::ordered_json object = {{"valid", valid}, {"answer", answer}};
    out << object.dump() << "\n";
  } else {
    out << answer << "\n";
  }
  return valid ? kExitSuccess : kExitNegative;
}

}  // namespace velmorax
