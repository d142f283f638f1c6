// Products of 64-bit word spans (least significant first): schoolbook for the modular
// products of the integer records, whose operands stay short (tens of words), and one or more
// Karatsuba levels for balanced products from 32 words on (4096-bit operands), where the
// three half-size products save about an eighth of the time.
#pragma once

#include <cstdint>

#include "Words.h"

namespace velmorax::words {

// z[0 .. nx+ny-1] := x[0 .. nx-1] * y[0 .. ny-1] for nx, ny >= 1 (Karatsuba when nx = ny is
// large, schoolbook otherwise). z must not overlap x or y; x may be y.
void MulWords(const Word* x, uint32_t nx, const Word* y, uint32_t ny, Word* z);

// z[0 .. 2n-1] := x[0 .. n-1]^2 for n >= 1, forming each cross product once. z must not
// overlap x.
void SquareWords(const Word* x, uint32_t n, Word* z);

// z[0 .. 3] := x * y for two double words, in registers.
inline void MulDoubleWords(DoubleWord x, DoubleWord y, Word* z) {
  const Word x0 = static_cast<Word>(x);
  const Word x1 = static_cast<Word>(x >> kWordBits);
  const Word y0 = static_cast<Word>(y);
  const Word y1 = static_cast<Word>(y >> kWordBits);
  const DoubleWord p00 = static_cast<DoubleWord>(x0) * y0;
  const DoubleWord p01 = static_cast<DoubleWord>(x0) * y1;
  const DoubleWord p10 = static_cast<DoubleWord>(x1) * y0;
  const DoubleWord p11 = static_cast<DoubleWord>(x1) * y1;
  // Each column sum stays below 2^66, so the double words cannot overflow.
  const DoubleWord middle = (p00 >> kWordBits) + static_cast<Word>(p01) + static_cast<Word>(p10);
  const DoubleWord upper =
      (middle >> kWordBits) + (p01 >> kWordBits) + (p10 >> kWordBits) + static_cast<Word>(p11);
  z[0] = static_cast<Word>(p00);
  z[1] = static_cast<Word>(middle);
  z[2] = static_cast<Word>(upper);
  z[3] = static_cast<Word>((upper >> kWordBits) + (p11 >> kWordBits));
}

}  // namespace velmorax::words
