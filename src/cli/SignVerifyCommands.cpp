/*
 * Runs the sign and verify commands. Sign resolves the output form, reads the message and a
 * parameter set that holds X, then signs either the message's UTF-8 characters or a digest of its
 * bytes, and writes r and s as text, JSON, DER or P1363. Verify reads the message, a parameter set
 * that holds the point Rx/Ry, and the signature from --r/--s or from a DER or P1363 file, then
 * prints the answer. Its exit status tells valid from not valid.
 */
#include "SignVerifyCommands.h"

#include <nlohmann/json.hpp>

#include "AtomicFile.h"
#include "BigBytes.h"
#include "CliError.h"
#include "DecimalInput.h"
#include "Digest.h"
#include "InputFile.h"
#include "OutputFormat.h"
#include "ParameterChecks.h"
#include "ParameterFile.h"
#include "SignatureCodec.h"
#include "Utf8.h"
#include "velmorax/ECDSA.h"
#include "velmorax/Random.h"

namespace velmorax {

namespace {

const char* const kValidAnswer = "Signature is valid. && so are the KEYS!";
const char* const kNotValidAnswer = "Signature is not valid.";

// Largest signature file read: DER of two 1024-bit-field integers is far below it.
constexpr size_t kMaxSignatureFileBytes = 4096;

// Sign needs X, which EcdsaSign takes; verify needs Rx and Ry instead, which become the point R
// that EcdsaVerify checks against.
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

enum TSignatureForm : uint8_t { sgText, sgJson, sgDer, sgP1363 };

struct TMessage {
  std::string Bytes;
  std::string Where;  // the option (and file) it came from, for error lines
};

void ReadMessageBytes(const TMessageOptions& options, TMessage& message) {
  // Equal flags mean both message sources were given, or neither, and either case is refused.
  if (options.HasText == options.HasFile) {
    throw EBadInput(options.HasText ? "--message: cannot be combined with --message-file"
                                    : "--message: one of --message or --message-file is required");
  }
  if (options.HasFile) {
    ReadInputFile("--message-file", options.File, kMaxMessageFileBytes, message.Bytes);
    message.Where = "--message-file " + Shown(options.File);
  } else {
    message.Bytes = options.Text;
    message.Where = "--message";
  }
}

// The window's scheme signs characters, so its message must be UTF-8 text.
void DecodeWindowMessage(const TMessage& message, std::u16string& characters) {
  bool ok = false;
  size_t badOffset = 0;
  // badOffset gives the offset of the first bad byte, and the error line quotes it.
  DecodeUtf8(message.Bytes, characters, ok, badOffset);
  if (!ok) {
    throw EBadInput(message.Where + ": is not valid UTF-8 (bad byte sequence at byte offset " +
                    std::to_string(badOffset) + ")");
  }
}

void ResolveSignatureForm(const TSignOptions& options, TSignatureForm& form) {
  TOutputFormat format = ofText;
  ParseOutputFormat(options.Format, format);
  // The default form follows --format: json gives the JSON form, and anything else gives text.
  form = format == ofJson ? sgJson : sgText;
  if (!options.HasSignatureFormat) return;
  const std::string& name = options.SignatureFormat;
  TSignatureForm chosen = sgText;
  if (name == "text") {
    chosen = sgText;
  } else if (name == "json") {
    chosen = sgJson;
  } else if (name == "der") {
    chosen = sgDer;
  } else if (name == "p1363") {
    chosen = sgP1363;
  } else {
    std::string quoted;
    QuoteForMessage(name, quoted);
    throw EBadInput("--signature-format: " + quoted +
                    " is not a signature form; use text, json, der or p1363");
  }
  // When --format is given, the chosen form must equal the one it implies. So --format json allows
  // only json, --format text allows only text, and der or p1363 together with --format is refused.
  if (options.HasFormat && chosen != form) {
    throw EBadInput("--signature-format: " + name + " contradicts --format " + options.Format);
  }
  // The binary forms are never written to out, only to a file named by --output.
  if ((chosen == sgDer || chosen == sgP1363) && !options.HasOutput) {
    throw EBadInput("--signature-format: " + name +
                    " is a binary form; give --output FILE to write it");
  }
  form = chosen;
}

// The octet length of n: the width of each half of a P1363 signature.
size_t OrderWidth(const TBigInt& n) {
  return (BigBitLength(n) + 7) / 8;
}

void SignatureText(TSignatureForm form, const std::string& r, const std::string& s,
                   const TBigInt& n, std::string& text) {
  TBigInt rValue, sValue;
  switch (form) {
    case sgJson:
      // ordered_json keeps r before s in the written object.
      text = nlohmann::ordered_json({{"r", r}, {"s", s}}).dump() + "\n";
      return;
    case sgText:
      text = "r : " + r + "\ns : " + s + "\n";
      return;
    case sgDer:
    case sgP1363:
      break;
  }
  // DER and P1363 encode integers, so the decimal texts are first converted back into numbers.
  DecimalStringToBig(r, rValue);
  DecimalStringToBig(s, sValue);
  if (form == sgDer) {
    EncodeSignatureDer(rValue, sValue, text);
    return;
  }
  bool ok = false;
  // Each half is padded to the octet width of n; for example, a 256-bit n gives 32 octets per half
  // and 64 in all.
  EncodeSignatureP1363(rValue, sValue, OrderWidth(n), text, ok);
}

// r, s := the decimal texts of the signature in the file. ok := false with the fault when
// the file does not hold a well-formed signature of the chosen form.
void ReadSignatureFile(const TVerifyOptions& options, const TBigInt& n, std::string& r,
                       std::string& s, bool& ok, std::string& fault) {
  std::string bytes;
  ReadInputFile("--signature", options.Signature, kMaxSignatureFileBytes, bytes);
  TBigInt rValue, sValue;
  // Any name other than der is read as P1363; RunVerify has already refused every name except
  // these two.
  if (options.SignatureFormat == "der") {
    DecodeSignatureDer(bytes, rValue, sValue, ok, fault);
  } else {
    DecodeSignatureP1363(bytes, OrderWidth(n), rValue, sValue, ok, fault);
  }
  if (!ok) return;
  BigToDecimalString(rValue, r);
  BigToDecimalString(sValue, s);
}

void WriteAnswer(bool valid, TOutputFormat format, std::ostream& out) {
  const char* answer = valid ? kValidAnswer : kNotValidAnswer;
  if (format == ofJson) {
    // The JSON answer carries both the boolean and the sentence, while text output carries the
    // sentence alone.
    out << nlohmann::ordered_json({{"valid", valid}, {"answer", answer}}).dump() << "\n";
  } else {
    out << answer << "\n";
  }
}

}  // namespace

int RunSign(const TSignOptions& options, std::ostream& out) {
  TSignatureForm form = sgText;
  ResolveSignatureForm(options, form);
  // Output checks run before any input is read, so an output path that names the same file as
  // --params or --message-file is refused up front.
  if (options.HasOutput) {
    RequireOutputTarget("--output", options.Output);
    RequireDistinctFiles("--output", options.Output, "--params", options.Params);
    if (options.Message.HasFile) {
      RequireDistinctFiles("--output", options.Output, "--message-file", options.Message.File);
    }
  }
  THash hash = hsNone;
  ParseHashName(options.Hash, hash);
  TMessage message;
  ReadMessageBytes(options.Message, message);
  std::u16string characters;
  // Without a hash, the window scheme signs the decoded characters, so the message must be valid
  // UTF-8 and not empty. With a hash, the raw bytes are digested and no emptiness check is made.
  if (hash == hsNone) {
    DecodeWindowMessage(message, characters);
    if (characters.empty()) throw EBadInput(message.Where + ": is empty; there is nothing to sign");
  }
  TParameterSet set;
  uint32_t index = 0;
  ParseSetIndex(options.Index, index);
  ReadParameterFile(options.Params, kSignKeys, "sign", index, set);
  const std::string where = "--params " + Shown(options.Params);
  // Further checks on the set run here, with errors prefixed by where, before any nonce is drawn.
  RequireSigningParameters(where, set);

  TBigInt nonce;
  // A fresh nonce is drawn with n for every signing, so two runs on the same message give
  // different r and s.
  RandomScalar(set.N, nonce);
  TECPoint G;
  MakePoint(set.Gx, set.Gy, G);
  std::string r, s;
  if (hash == hsNone) {
    EcdsaSign(characters, set.P, set.A, set.X, set.N, nonce, G, r, s);
  } else {
    std::string digest;
    ComputeDigest(hash, message.Bytes, digest);
    TBigInt e;
    // The digest is turned into a number e using n, and only e is signed.
    DigestRepresentative(digest, set.N, e);
    EcdsaSignDigest(e, set.P, set.A, set.X, set.N, nonce, G, r, s);
  }
  // Signing gives up, with empty texts, only after a long run of unusable nonces, which a
  // prime n that is the order of G rules out; the checks above make it a should-not-happen.
  if (r.empty() || s.empty()) {
    throw EBadInput(where + ": no nonce gave a signature; n is not the prime order of G");
  }

  std::string text;
  SignatureText(form, r, s, set.N, text);
  // Without --output, the name "-" makes WriteResult send the text to out.
  WriteResult("--output", options.HasOutput ? options.Output : "-", text, faUmask, out);
  return kExitSuccess;
}

int RunVerify(const TVerifyOptions& options, std::ostream& out, std::ostream& err) {
  TOutputFormat format = ofText;
  ParseOutputFormat(options.Format, format);
  THash hash = hsNone;
  ParseHashName(options.Hash, hash);
  // Either flag alone counts as giving the pair, so a lone --r or --s is caught by the next check
  // with a more specific message.
  const bool hasPair = options.HasR || options.HasS;
  if (hasPair == options.HasSignature) {
    throw EBadInput(options.HasSignature
                        ? "--signature: cannot be combined with --r/--s"
                        : "--r/--s: give the signature as --r and --s, or as --signature FILE");
  }
  if (hasPair && options.HasR != options.HasS) {
    throw EBadInput(options.HasR ? "--s is required with --r" : "--r is required with --s");
  }
  if (options.HasSignatureFormat && !options.HasSignature) {
    throw EBadInput("--signature-format: only applies to --signature FILE");
  }
  // This check runs whether or not --signature is given, so SignatureFormat must already hold der
  // or p1363 when neither option is set.
  if (options.SignatureFormat != "der" && options.SignatureFormat != "p1363") {
    std::string quoted;
    QuoteForMessage(options.SignatureFormat, quoted);
    throw EBadInput("--signature-format: " + quoted +
                    " is not a signature file form; use der or p1363");
  }
  TMessage message;
  ReadMessageBytes(options.Message, message);
  std::u16string characters;
  // Unlike sign, an empty message is not refused here.
  if (hash == hsNone) DecodeWindowMessage(message, characters);
  if (hasPair) {
    // r and s are judged by the verification itself (a value outside 1 .. n - 1 is simply
    // not valid), but they must be numbers.
    TBigInt value;
    // value is only scratch space for the check: srAnySign accepts negative numbers, and the
    // original texts go on to verification unchanged.
    ParseDecimalField("--r", options.R, srAnySign, value);
    ParseDecimalField("--s", options.S, srAnySign, value);
  }

  TParameterSet set;
  uint32_t index = 0;
  ParseSetIndex(options.Index, index);
  ReadParameterFile(options.Params, kVerifyKeys, "verify", index, set);
  RequireVerifyingParameters("--params " + Shown(options.Params), set);

  // r and s stay decimal texts; a signature file replaces them with its decoded values.
  std::string r = options.R, s = options.S;
  if (options.HasSignature) {
    bool wellFormed = false;
    std::string fault;
    ReadSignatureFile(options, set.N, r, s, wellFormed, fault);
    // The parse fault goes to err and the not-valid answer goes to out, with the same exit status
    // as a signature that fails verification.
    if (!wellFormed) {
      // A signature that does not even parse is a signature that is not valid.
      err << "velmorax-cli: --signature " << Shown(options.Signature) << ": " << fault << "\n";
      WriteAnswer(false, format, out);
      return kExitNegative;
    }
  }

  TECPoint G, R;
  MakePoint(set.Gx, set.Gy, G);
  MakePoint(set.Rx, set.Ry, R);
  bool valid = false;
  try {
    if (hash == hsNone) {
      EcdsaVerify(characters, r, s, set.P, set.A, set.N, G, R, valid);
    } else {
      std::string digest;
      ComputeDigest(hash, message.Bytes, digest);
      TBigInt e;
      DigestRepresentative(digest, set.N, e);
      EcdsaVerifyDigest(e, r, s, set.P, set.A, set.N, G, R, valid);
    }
  } catch (const EConvertError& error) {
    throw EBadInput(std::string("--r/--s: ") + error.what());
  }
  WriteAnswer(valid, format, out);
  // The exit status mirrors the answer: success only when the signature is valid.
  return valid ? kExitSuccess : kExitNegative;
}

}  // namespace velmorax
