// The picture of a small curve: every affine point over GF(p) on a grid with axes and ticks,
// the subgroup that G generates in its own colour, G and its first multiples named, and the
// equation and group order in the title.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "velmorax/CurveShape.h"

namespace velmorax {

// What is drawn: the curve y^2 = x^3 + a*x + b over GF(p), all its affine points, and the
// multiples G, 2G, ... of the base point (the subgroup of order n without O).
struct TCurvePicture {
  uint32_t P = 0, A = 0, B = 0;
  std::vector<TSmallPoint> Points;
  std::vector<TSmallPoint> Multiples;
};

// svg := a complete SVG document of the picture, one <circle> per affine point and no other
// circle, so that the count of circles is #E - 1.
void DrawCurveSvg(const TCurvePicture& picture, std::string& svg);

}  // namespace velmorax
