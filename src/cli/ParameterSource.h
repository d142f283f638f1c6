// Where a command's parameter set comes from: a file (--params) or a named curve (--curve).
#pragma once

#include <cstdint>
#include <string>

#include "ParameterFile.h"

namespace velmorax {

struct TParameterSource {
  std::string Params;
  std::string Curve;
  std::string Index;  // --index: which set of a --params file of several; empty when not given
  bool HasParams = false;
  bool HasCurve = false;
};

// set := the set from exactly one of --params FILE (ReadParameterFile with required) or
// --curve NAME (ReadNamedCurve, which must hold every required field); where := how error
// lines name it. Throws EBadInput when both or neither are given or the source is bad.
void ReadParameterSource(const TParameterSource& source, uint32_t required,
                         const std::string& command, TParameterSet& set, std::string& where);

}  // namespace velmorax
