/*
 * Implements the export and curves commands. RunExport parses the part and format names and reads
 * a parameter source, requiring the fields that part needs. For a private key that lacks the
 * public point it computes that point, then encodes the set through WriteKeyEncoding and writes it
 * to standard output or atomically to a file. RunCurves prints the named-curve list in aligned
 * columns.
 */
#include "ExportCommand.h"

#include "AtomicFile.h"
#include "CliError.h"
#include "DecimalInput.h"
#include "KeyFile.h"
#include "NamedCurves.h"
#include "ParameterChecks.h"

namespace velmorax {

namespace {

// The seven curve fields that every part needs; public adds Rx and Ry, private adds X.
constexpr uint32_t kCurveKeys = FieldBit(pfP) | FieldBit(pfA) | FieldBit(pfB) | FieldBit(pfN) |
                                FieldBit(pfH) | FieldBit(pfGx) | FieldBit(pfGy);

void ParsePart(const std::string& text, TKeyPart& part) {
  if (text == "params") {
    part = kpParams;
  } else if (text == "private") {
    part = kpPrivate;
  } else if (text == "public") {
    part = kpPublic;
  } else {
    std::string quoted;
    QuoteForMessage(text, quoted);
    throw EBadInput("--part: " + quoted + " is not a part; use params, private or public");
  }
}

void ParseEncoding(const std::string& text, TKeyEncoding& encoding) {
  if (text == "pem") {
    encoding = kePem;
  } else if (text == "der") {
    encoding = keDer;
  } else {
    std::string quoted;
    QuoteForMessage(text, quoted);
    throw EBadInput("--format: " + quoted + " is not a format; use pem or der");
  }
}

}  // namespace

int RunExport(const TExportOptions& options, std::ostream& out) {
  TKeyPart part = kpParams;
  ParsePart(options.Part, part);
  TKeyEncoding encoding = kePem;
  ParseEncoding(options.Format, encoding);
  // Refused before any input is read, so a binary form never reaches standard output.
  if (encoding == keDer && !options.HasOutput) {
    throw EBadInput("--format: der is a binary form; give --output FILE to write it");
  }
  // Selects the fields ReadParameterSource must find, so a missing one is reported against this
  // export.
  const uint32_t required = part == kpParams   ? kCurveKeys
                            : part == kpPublic ? kCurveKeys | FieldBit(pfRx) | FieldBit(pfRy)
                                               : kCurveKeys | FieldBit(pfX);
  TParameterSet set;
  std::string where;
  ReadParameterSource(options.Source, required, "export --part " + options.Part, set, where);
  // A private key file of our own carries R; one from elsewhere may not, and PKCS#8 wants it.
  if (part == kpPrivate && !HasField(set, pfRx)) {
    RequireSigningParameters(where, set);
    TECPoint G, R;
    MakePoint(set.Gx, set.Gy, G);
    // R := X·G, computed with only p and a; b plays no part in the multiplication.
    EcPointMultiply(G, set.P, set.A, set.X, R);
    BigCopy(R.X, set.Rx);
    BigCopy(R.Y, set.Ry);
    set.Present |= FieldBit(pfRx) | FieldBit(pfRy);
  }
  std::string bytes;
  WriteKeyEncoding(where, set, part, encoding, bytes);
  if (options.HasOutput) {
    // A private key file is readable by its owner only; the other parts follow the umask.
    WriteFileAtomically("--output", options.Output, bytes,
                        part == kpPrivate ? faOwnerOnly : faUmask);
  } else {
    out << bytes;
  }
  return kExitSuccess;
}

int RunCurves(std::ostream& out) {
  std::vector<std::pair<std::string, std::string>> curves;
  ListNamedCurves(curves);
  for (const auto& [name, description] : curves) {
    std::string padded = name;
    // Names shorter than 26 characters are padded to 26 so the descriptions line up; a longer name
    // pushes its description further right.
    if (padded.size() < 26) padded.resize(26, ' ');
    out << padded << " " << description << "\n";
  }
  return kExitSuccess;
}

}  // namespace velmorax
