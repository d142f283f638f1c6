// Schoolbook products of 64-bit word spans (least significant first) for the modular
// products of the integer records, whose operands stay short enough (tens of words) that
// Karatsuba's extra additions would not pay.
#pragma once

#include <cstdint>

#include "Words.h"

namespace velmorax::words {

// z[0 .. nx+ny-1] := x[0 .. nx-1] * y[0 .. ny-1] for nx, ny >= 1. z must not overlap x or y;
// x may be y.
void MulWords(const Word* x, uint32_t nx, const Word* y, uint32_t ny, Word* z);

// z[0 .. 2n-1] := x[0 .. n-1]^2 for n >= 1, forming each cross product once. z must not
// overlap x.
void SquareWords(const Word* x, uint32_t n, Word* z);

}  // namespace velmorax::words
