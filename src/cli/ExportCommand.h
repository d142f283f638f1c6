// `velmorax-cli export`: a parameter set, or a part of it, in the standard PEM or DER forms
// that other tools read.
#pragma once

#include <ostream>
#include <string>

#include "ParameterSource.h"

namespace velmorax {

struct TExportOptions {
  TParameterSource Source;
  std::string Part = "params";
  std::string Format = "pem";
  std::string Output;
  bool HasOutput = false;
};

// Writes the chosen part (params, private or public) of the set in PEM or DER to out or to
// the output file (readable by its owner only for the private key). Returns the exit status;
// throws EBadInput for a bad input (nothing is written then).
int RunExport(const TExportOptions& options, std::ostream& out);

// Writes the prime-field named curves of the installed OpenSSL, one "name  description"
// line each. Returns the exit status.
int RunCurves(std::ostream& out);

}  // namespace velmorax
