/*
 * Reads a command's parameter set from exactly one source, a parameter file or a named curve, and
 * sets where to the prefix that error lines use. For a file, ReadParameterFile enforces the
 * required fields itself; for a named curve they are checked here, after ReadNamedCurve has filled
 * the set.
 */
#include "ParameterSource.h"

#include "CliError.h"
#include "NamedCurves.h"

namespace velmorax {

void ReadParameterSource(const TParameterSource& source, uint32_t required,
                         const std::string& command, TParameterSet& set, std::string& where) {
  // Equal flags mean both sources or neither were given, and either case is refused.
  if (source.HasParams == source.HasCurve) {
    throw EBadInput(source.HasParams ? "--params: cannot be combined with --curve"
                                     : "--params is required: give a parameter file, or "
                                       "--curve NAME for a named curve");
  }
  if (source.HasParams) {
    where = "--params " + source.Params;
    uint32_t index = 0;
    ParseSetIndex(source.Index, index);
    ReadParameterFile(source.Params, required, command, index, set);
    return;
  }
  where = "--curve " + source.Curve;
  ReadNamedCurve(source.Curve, set);
  for (const TParameterFieldInfo& info : ParameterFields) {
    if ((required & FieldBit(info.Field)) != 0 && !HasField(set, info.Field)) {
      throw EBadInput(where + ": a named curve has no " + info.JsonKey + " (" + command +
                      " needs a key; give it as --params FILE)");
    }
  }
}

}  // namespace velmorax
