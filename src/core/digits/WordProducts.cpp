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

// Product scanning: column k gathers every x[i] * y[k - i] in a three-word accumulator,
// so each product costs one short carry chain and z is written once. Nonzero NX and NY fix
// the sizes at compile time, so that the columns of the usual sizes unroll completely.
template <uint32_t NX, uint32_t NY>
void MulColumns(const Word* x, uint32_t countX, const Word* y, uint32_t countY, Word* z) {
  const uint32_t nx = NX != 0 ? NX : countX;
  const uint32_t ny = NY != 0 ? NY : countY;
  Word c0 = 0, c1 = 0, c2 = 0;
  const uint32_t last = nx + ny - 2;
  _Pragma("GCC unroll 32") for (uint32_t k = 0; k <= last; ++k) {
    const uint32_t first = k >= ny ? k - ny + 1 : 0;
    const uint32_t end = k < nx ? k : nx - 1;
    const Word* xi = x + first;
    const Word* yi = y + (k - first);
    _Pragma("GCC unroll 4") for (uint32_t count = end - first + 1; count > 0; --count) {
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

}  // namespace

void MulWords(const Word* x, uint32_t nx, const Word* y, uint32_t ny, Word* z) {
  if (nx == ny) {
    switch (nx) {
      case 3:
        return MulColumns<3, 3>(x, nx, y, ny, z);
      case 4:
        return MulColumns<4, 4>(x, nx, y, ny, z);
      case 5:
        return MulColumns<5, 5>(x, nx, y, ny, z);
      case 6:
        return MulColumns<6, 6>(x, nx, y, ny, z);
      case 7:
        return MulColumns<7, 7>(x, nx, y, ny, z);
      case 8:
        return MulColumns<8, 8>(x, nx, y, ny, z);
      case 9:
        return MulColumns<9, 9>(x, nx, y, ny, z);
      case 16:
        return MulColumns<16, 16>(x, nx, y, ny, z);
      default:
        break;
    }
  }
  MulColumns<0, 0>(x, nx, y, ny, z);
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
