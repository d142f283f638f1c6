/*
 * Builds an SVG picture of a curve over a small field and writes it to a file or to out. The curve
 * comes either from a parameter file or from a freshly generated curve of a chosen bit size. Both
 * paths fill a TCurvePicture with p, a, b, the points that ListSmallCurvePoints lists and the
 * multiples of G, and DrawCurveSvg turns that picture into SVG text. Every value is held as a
 * 32-bit word, which works because p is kept below 2^12.
 */
#include "PlotCommand.h"

#include <string>
#include <vector>

#include "AtomicFile.h"
#include "CliError.h"
#include "DecimalInput.h"
#include "ParameterFile.h"
#include "SvgPlot.h"
#include "velmorax/CurveShape.h"
#include "velmorax/Random.h"

namespace velmorax {

namespace {

constexpr uint32_t kPlotKeys =
    FieldBit(pfP) | FieldBit(pfA) | FieldBit(pfB) | FieldBit(pfGx) | FieldBit(pfGy);

uint32_t BitsOf(const TBigInt& a) {
  std::string binary;
  BigToBinaryString(a, binary);
  // The binary text of zero is "0", which is one character long, so zero is mapped to 0 bits
  // rather than 1.
  return binary == "0" ? 0 : static_cast<uint32_t>(binary.size());
}

// v mod p for a value read from a file (below 2^12 once p is).
uint32_t Reduced(const TBigInt& v, uint32_t p) {
  uint32_t r = 0;
  BigModSmall(v, p, r);
  return r;
}

uint32_t WordOf(const TBigInt& v) {
  std::string decimal;
  BigToDecimalString(v, decimal);
  // Called only on values known to fit in 32 bits: p after its bit-length check, the 32 random
  // bits, and the numbers of a small generated curve.
  return static_cast<uint32_t>(std::stoul(decimal));
}

void PictureFromFile(const std::string& path, TCurvePicture& picture) {
  TParameterSet set;
  ReadParameterFile(path, kPlotKeys, "plot", 0, set);
  const std::string where = "--params " + path + ": ";
  const uint32_t bits = BitsOf(set.P);
  // The bit length is checked before WordOf is called, so a large p never reaches the conversion
  // to a word.
  if (bits > kMaxPlotFieldBits) {
    throw EBadInput(where + "p has " + std::to_string(bits) +
                    " bits; plot draws only curves over fields with p < 2^12 (4096), where "
                    "every point can be shown");
  }
  picture.P = WordOf(set.P);
  // Reduced works modulo p, so p must be nonzero before it runs. Whether p is prime is judged
  // afterwards by ListSmallCurvePoints through ok.
  if (picture.P < 3) {
    throw EBadInput(where + "p = " + std::to_string(picture.P) + " is not an odd prime");
  }
  picture.A = Reduced(set.A, picture.P);
  picture.B = Reduced(set.B, picture.P);
  bool ok = false;
  ListSmallCurvePoints(picture.P, picture.A, picture.B, picture.Points, ok);
  if (!ok) throw EBadInput(where + "p = " + std::to_string(picture.P) + " is not an odd prime");
  // The discriminant is computed in 64-bit unsigned arithmetic. With a and b below 4096, 4*a*a is
  // below 2^26 and is reduced mod p before the third factor, so no product overflows. For example,
  // p = 5 with a = 0 and b = 0 gives 0, which is refused.
  if ((4ull * picture.A * picture.A % picture.P * picture.A + 27ull * picture.B * picture.B) %
          picture.P ==
      0) {
    throw EBadInput(where + "the curve is singular (4a^3 + 27b^2 = 0 mod p)");
  }
  const TSmallPoint G{Reduced(set.Gx, picture.P), Reduced(set.Gy, picture.P)};
  bool onCurve = false;
  // G counts as on the curve only when its reduced coordinates match a listed point exactly, found
  // by a linear scan over the list.
  for (const TSmallPoint& Q : picture.Points) onCurve = onCurve || (Q.X == G.X && Q.Y == G.Y);
  if (!onCurve) {
    throw EBadInput(where + "G = (" + std::to_string(G.X) + ", " + std::to_string(G.Y) +
                    ") is not on the curve");
  }
  ListSmallMultiples(picture.P, picture.A, G, picture.Multiples);
}

void PictureOfFreshCurve(const std::string& text, TCurvePicture& picture) {
  int64_t bits = 0;
  // --field-bits must be a count from 5 to 12 before any curve is generated.
  ParseBoundedCount("--field-bits", text, kMinPlotFieldBits, kMaxPlotFieldBits, bits);
  TBigInt draw;
  // The 32 random bits are passed to GenerateSmallCurve as a word through WordOf.
  RandomBitsExact(32, draw);
  TShapedCurve curve;
  GenerateSmallCurve(static_cast<uint32_t>(bits), WordOf(draw), curve);
  picture.P = WordOf(curve.P);
  picture.A = WordOf(curve.A);
  picture.B = WordOf(curve.B);
  bool ok = false;
  ListSmallCurvePoints(picture.P, picture.A, picture.B, picture.Points, ok);
  ListSmallMultiples(picture.P, picture.A, TSmallPoint{WordOf(curve.G.X), WordOf(curve.G.Y)},
                     picture.Multiples);
}

}  // namespace

int RunPlot(const TPlotOptions& options, std::ostream& out) {
  // Equal flags mean both a file and a bit size were given, or neither.
  if (options.HasParams == options.HasFieldBits) {
    throw EBadInput(options.HasParams
                        ? "--params: cannot be combined with --field-bits (draw a file or a fresh "
                          "curve)"
                        : "plot needs --params FILE or --field-bits B (5 to 12)");
  }
  TCurvePicture picture;
  if (options.HasParams) {
    PictureFromFile(options.Params, picture);
  } else {
    PictureOfFreshCurve(options.FieldBits, picture);
  }
  std::string svg;
  DrawCurveSvg(picture, svg);
  // With --output the SVG is written to the file atomically; otherwise it goes to out.
  if (options.HasOutput) {
    WriteFileAtomically("--output", options.Output, svg, faUmask);
  } else {
    out << svg;
  }
  return kExitSuccess;
}

}  // namespace velmorax
