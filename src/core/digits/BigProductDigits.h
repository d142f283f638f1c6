// Products of plain base-2^31 digit arrays (least significant first), schoolbook for short
// operands and Karatsuba above a threshold. Shared by BigMul and BigSquare; any other code
// that multiplies digit spans may call them too.
#pragma once

#include <cstdint>

namespace velmorax::product {

// z[0 .. nx+ny-1] := x[0 .. nx-1] * y[0 .. ny-1] for nx, ny >= 1. z must not overlap x or y.
void MulDigits(const uint32_t* x, uint32_t nx, const uint32_t* y, uint32_t ny, uint32_t* z);

// z[0 .. 2n-1] := x[0 .. n-1]^2 for n >= 1. z must not overlap x.
void SquareDigits(const uint32_t* x, uint32_t n, uint32_t* z);

}  // namespace velmorax::product
