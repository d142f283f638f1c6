// `velmorax-cli check`: one verdict line per property of a parameter set, wherever it came from.
#pragma once

#include <ostream>
#include <string>

#include "ParameterSource.h"

namespace velmorax {

struct TCheckOptions {
  TParameterSource Source;
  std::string Format = "text";
  bool Strict = false;  // a warning fails the set
};

// Runs every check and writes the verdicts. Returns 0 when all pass (a warning passes unless
// Strict), 1 otherwise; throws EBadInput for a file that cannot be read as a parameter set or
// an unknown curve.
int RunCheck(const TCheckOptions& options, std::ostream& out);

}  // namespace velmorax
