// `velmorax-cli plot`: an SVG picture of a curve over a small field, from a parameter file or
// a fresh small curve, for teaching.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace velmorax {

// Field sizes a fresh small curve may have (p of 5 to 12 bits, so p < 2^12).
constexpr int64_t kMinPlotFieldBits = 5;
constexpr int64_t kMaxPlotFieldBits = 12;

struct TPlotOptions {
  std::string Params;
  std::string FieldBits;
  std::string Output;
  bool HasParams = false;
  bool HasFieldBits = false;
  bool HasOutput = false;
};

// Writes the SVG to the output file (complete or not at all) or to out. Returns the exit
// status; throws EBadInput for a bad option or a curve it cannot draw (p >= 2^12 included).
int RunPlot(const TPlotOptions& options, std::ostream& out);

}  // namespace velmorax
