// Word products row by row: each row adds x[i] * y into the partial product with one carry
// word, and x[i] * y[j] + z + carry always fits two words.
#include "WordProducts.h"

namespace velmorax::words {

namespace {

// (high, low) := a * b + c + d; the sum fits two words.
inline Word MultiplyAdd(Word a, Word b, Word c, Word d, Word& high) {
  const DoubleWord t = static_cast<DoubleWord>(a) * b + c + d;
  high = static_cast<Word>(t >> kWordBits);
  return static_cast<Word>(t);
}

// z[0 .. n-1] := x * factor (first row, written outright); returns the carry word.
inline Word MultiplyRow(Word* z, const Word* x, uint32_t n, Word factor) {
  Word carry = 0;
  for (uint32_t i = 0; i < n; ++i) z[i] = MultiplyAdd(x[i], factor, carry, 0, carry);
  return carry;
}

// z[0 .. n-1] += x * factor; returns the carry word.
inline Word MultiplyAddRow(Word* z, const Word* x, uint32_t n, Word factor) {
  Word carry = 0;
  for (uint32_t i = 0; i < n; ++i) z[i] = MultiplyAdd(x[i], factor, z[i], carry, carry);
  return carry;
}

}  // namespace

void MulWords(const Word* x, uint32_t nx, const Word* y, uint32_t ny, Word* z) {
  // Product scanning: column k gathers every x[i] * y[k - i] in a three-word accumulator,
  // so each product costs one short carry chain and z is written once.
  Word c0 = 0, c1 = 0, c2 = 0;
  const uint32_t last = nx + ny - 2;
  for (uint32_t k = 0; k <= last; ++k) {
    const uint32_t first = k >= ny ? k - ny + 1 : 0;
    const uint32_t end = k < nx ? k : nx - 1;
    const Word* xi = x + first;
    const Word* yi = y + (k - first);
#pragma GCC unroll 4
    for (uint32_t count = end - first + 1; count > 0; --count) {
      const DoubleWord product = static_cast<DoubleWord>(*xi++) * *yi--;
      const Word low = static_cast<Word>(product);
      const Word high = static_cast<Word>(product >> kWordBits) + (c0 + low < low ? 1 : 0);
      c0 += low;
      c1 += high;
      c2 += c1 < high ? 1 : 0;
    }
    z[k] = c0;
    c0 = c1;
    c1 = c2;
    c2 = 0;
  }
  z[last + 1] = c0;
}

void SquareWords(const Word* x, uint32_t n, Word* z) {
  // The cross products x[i] * x[j] for i < j, row i written into z[2i+1 .. i+n]; row 0
  // writes its positions outright.
  z[0] = 0;
  z[2 * n - 1] = 0;
  if (n > 1) z[n] = MultiplyRow(z + 1, x + 1, n - 1, x[0]);
  for (uint32_t i = 1; i + 1 < n; ++i) {
    z[i + n] = MultiplyAddRow(z + 2 * i + 1, x + i + 1, n - i - 1, x[i]);
  }
  // Double them and add the squares x[i]^2 at z[2i], in one pass from the bottom.
  Word shiftedOut = 0;
  Word carry = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const DoubleWord square = static_cast<DoubleWord>(x[i]) * x[i];
    const Word low = z[2 * i];
    const Word high = z[2 * i + 1];
    const Word doubledLow = (low << 1) | shiftedOut;
    const Word doubledHigh = (high << 1) | (low >> (kWordBits - 1));
    shiftedOut = high >> (kWordBits - 1);
    const DoubleWord sumLow =
        static_cast<DoubleWord>(doubledLow) + static_cast<Word>(square) + carry;
    z[2 * i] = static_cast<Word>(sumLow);
    const DoubleWord sumHigh = static_cast<DoubleWord>(doubledHigh) +
                               static_cast<Word>(square >> kWordBits) +
                               static_cast<Word>(sumLow >> kWordBits);
    z[2 * i + 1] = static_cast<Word>(sumHigh);
    carry = static_cast<Word>(sumHigh >> kWordBits);
  }
}

}  // namespace velmorax::words
