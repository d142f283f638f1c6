// Word products in product-scanning (column) order with a three-word accumulator.
#include "WordProducts.h"

namespace velmorax::words {

namespace {

// (c2, c1, c0) += a * b: the three-word column accumulator of the product-scanning loops,
// where each product costs one short carry chain instead of a chain through a whole row.
inline void Accumulate(Word a, Word b, Word& c0, Word& c1, Word& c2) {
  const DoubleWord product = static_cast<DoubleWord>(a) * b;
  const Word low = static_cast<Word>(product);
  const Word high = static_cast<Word>(product >> kWordBits) + (c0 + low < low ? 1 : 0);
  c0 += low;
  c1 += high;
  c2 += c1 < high ? 1 : 0;
}

// Product scanning: column k gathers every x[i] * y[k - i], and z is written once. Nonzero
// NX and NY fix the sizes at compile time, so that the columns of the usual sizes unroll
// completely.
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
      Accumulate(*xi++, *yi--, c0, c1, c2);
    }
    z[k] = c0;
    c0 = c1;
    c1 = c2;
    c2 = 0;
  }
  z[last + 1] = c0;
}

// The square in product-scanning order: column k doubles the sum of its cross products
// x[i] * x[k - i] (i < k - i, each formed once) and adds the square of x[k/2]. A nonzero N
// fixes the size at compile time.
template <uint32_t N>
void SquareColumns(const Word* x, uint32_t count, Word* z) {
  const uint32_t n = N != 0 ? N : count;
  Word c0 = 0, c1 = 0, c2 = 0;
  const uint32_t last = 2 * n - 2;
  _Pragma("GCC unroll 32") for (uint32_t k = 0; k <= last; ++k) {
    const uint32_t first = k >= n ? k - n + 1 : 0;
    Word t0 = 0, t1 = 0, t2 = 0;
    _Pragma("GCC unroll 4") for (uint32_t i = first; i < k - i; ++i) {
      Accumulate(x[i], x[k - i], t0, t1, t2);
    }
    t2 = (t2 << 1) | (t1 >> (kWordBits - 1));
    t1 = (t1 << 1) | (t0 >> (kWordBits - 1));
    t0 <<= 1;
    if (k % 2 == 0) Accumulate(x[k / 2], x[k / 2], t0, t1, t2);
    // (c2, c1, c0) += (t2, t1, t0); the column total stays below 2^192.
    c0 += t0;
    const Word carry0 = c0 < t0 ? 1 : 0;
    const DoubleWord middle = static_cast<DoubleWord>(c1) + t1 + carry0;
    c1 = static_cast<Word>(middle);
    c2 += t2 + static_cast<Word>(middle >> kWordBits);
    z[k] = c0;
    c0 = c1;
    c1 = c2;
    c2 = 0;
  }
  z[last + 1] = c0;
}

}  // namespace

void MulWords(const Word* x, uint32_t nx, const Word* y, uint32_t ny, Word* z) {
  const auto fixed = [&](auto N) {
    MulColumns<decltype(N)::value, decltype(N)::value>(x, nx, y, ny, z);
  };
  if (nx == ny && RunForFixedCount<2, 3, 4, 5, 6, 7, 8, 9, 16>(nx, fixed)) return;
  MulColumns<0, 0>(x, nx, y, ny, z);
}

void SquareWords(const Word* x, uint32_t n, Word* z) {
  const auto fixed = [&](auto N) { SquareColumns<decltype(N)::value>(x, n, z); };
  if (!RunForFixedCount<2, 3, 4, 5, 6, 7, 8, 9, 16>(n, fixed)) SquareColumns<0>(x, n, z);
}

}  // namespace velmorax::words
