// Word products in product-scanning (column) order with a three-word accumulator.
#include "WordProducts.h"

#include "BigDigitKernels.h"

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

// Balanced products from this many words on take Karatsuba's three half-size products.
constexpr uint32_t kKaratsubaWords = 32;

// z[0 .. 2n-1] := x * y, or x^2 when square is set (y then unused), schoolbook below the
// Karatsuba threshold.
void Schoolbook(const Word* x, const Word* y, uint32_t n, bool square, Word* z) {
  if (square) {
    const auto fixed = [&](auto N) { SquareColumns<decltype(N)::value>(x, n, z); };
    if (!RunForFixedCount<2, 3, 4, 5, 6, 7, 8, 9, 16>(n, fixed)) SquareColumns<0>(x, n, z);
    return;
  }
  const auto fixed = [&](auto N) {
    MulColumns<decltype(N)::value, decltype(N)::value>(x, n, y, n, z);
  };
  if (!RunForFixedCount<2, 3, 4, 5, 6, 7, 8, 9, 16>(n, fixed)) MulColumns<0, 0>(x, n, y, n, z);
}

// out[0 .. k-1] := |a - b| for a of h <= k words and b of k words; returns whether a < b.
bool AbsoluteDifference(const Word* a, uint32_t h, const Word* b, uint32_t k, Word* out) {
  for (uint32_t i = 0; i < k; ++i) out[i] = i < h ? a[i] : 0;
  if (CompareWords(out, b, k) >= 0) {
    SubtractWords(out, out, b, k);
    return false;
  }
  SubtractWords(out, b, out, k);
  return true;
}

// z += w[0 .. n-1], the carry running on as far as it goes (z has the room).
void AddInto(Word* z, const Word* w, uint32_t n) {
  Word carry = AddWords(z, z, w, n);
  for (Word* p = z + n; carry != 0; ++p) carry = ++*p == 0 ? 1 : 0;
}

// The words of working space Karatsuba needs for n words: 6k + 1 at each level, k = ceil(n/2).
size_t KaratsubaRoom(uint32_t n) {
  size_t room = 0;
  for (; n >= kKaratsubaWords; n = n - n / 2) room += 6 * static_cast<size_t>(n - n / 2) + 1;
  return room;
}

// z[0 .. 2n-1] := x * y (or x^2) by Karatsuba's identity x0*y1 + x1*y0 = x0*y0 + x1*y1 +
// (x0 - x1)(y1 - y0), recursing while the halves stay above the threshold.
void Karatsuba(const Word* x, const Word* y, uint32_t n, bool square, Word* z, Word* room) {
  if (n < kKaratsubaWords) {
    Schoolbook(x, y, n, square, z);
    return;
  }
  const uint32_t h = n / 2;
  const uint32_t k = n - h;
  Word* dx = room;
  Word* dy = dx + k;
  Word* middle = dy + k;       // 2k words
  Word* sum = middle + 2 * k;  // 2k + 1 words
  Word* deeper = sum + 2 * k + 1;
  Karatsuba(x, y, h, square, z, deeper);                  // x0*y0 in z[0 .. 2h-1]
  Karatsuba(x + h, y + h, k, square, z + 2 * h, deeper);  // x1*y1 in z[2h .. 2n-1]
  bool negative = AbsoluteDifference(x, h, x + h, k, dx);
  if (square) {
    Karatsuba(dx, dx, k, true, middle, deeper);
    negative = true;  // (x0 - x1)(x1 - x0) is never positive
  } else {
    negative = negative != AbsoluteDifference(y, h, y + h, k, dy);
    Karatsuba(dx, dy, k, false, middle, deeper);
    negative = !negative;  // the identity needs (x0 - x1)(y1 - y0)
  }
  for (uint32_t i = 0; i < 2 * k + 1; ++i) sum[i] = i < 2 * h ? z[i] : 0;
  AddInto(sum, z + 2 * h, 2 * k);
  if (negative) {
    // The result, x0*y1 + x1*y0, is not negative: the borrow comes off the top word.
    sum[2 * k] -= SubtractWords(sum, sum, middle, 2 * k);
  } else {
    AddInto(sum, middle, 2 * k);
  }
  AddInto(z + h, sum, 2 * k + 1);  // h >= 1, so this ends within z's 2n words
}

// Balanced products of at least kKaratsubaWords words go through Karatsuba with working
// space on the stack for the sizes of the records' usual products.
void BalancedProduct(const Word* x, const Word* y, uint32_t n, bool square, Word* z) {
  if (n < kKaratsubaWords) {
    Schoolbook(x, y, n, square, z);
    return;
  }
  kernels::Scratch<Word, 1024> room(KaratsubaRoom(n));
  Karatsuba(x, y, n, square, z, room.data());
}

}  // namespace

void MulWords(const Word* x, uint32_t nx, const Word* y, uint32_t ny, Word* z) {
  if (nx == ny) {
    BalancedProduct(x, y, nx, false, z);
    return;
  }
  MulColumns<0, 0>(x, nx, y, ny, z);
}

void SquareWords(const Word* x, uint32_t n, Word* z) {
  BalancedProduct(x, x, n, true, z);
}

}  // namespace velmorax::words
