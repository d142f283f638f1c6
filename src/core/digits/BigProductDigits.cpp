// Digit-array products. Every digit is below 2^31, so a digit product plus two more digits
// and a carry stays below 2^63 and the schoolbook loops need no wider arithmetic.
#include "BigProductDigits.h"

#include <algorithm>
#include <vector>

#include "BigLimbs.h"

namespace velmorax::product {

using limbs::kDigitBits;
using limbs::kDigitMask;

namespace {

// Below these many digits the schoolbook loops beat Karatsuba's extra additions; squaring
// does half the schoolbook work, so it switches later.
constexpr uint32_t kKaratsubaThreshold = 40;
constexpr uint32_t kKaratsubaSquareThreshold = 64;

void SchoolbookMul(const uint32_t* x, uint32_t nx, const uint32_t* y, uint32_t ny, uint32_t* z) {
  // The first row writes z outright, so z needs no clearing beforehand.
  {
    const uint64_t y0 = y[0];
    uint64_t carry = 0;
    for (uint32_t i = 0; i < nx; ++i) {
      const uint64_t t = x[i] * y0 + carry;
      z[i] = static_cast<uint32_t>(t) & kDigitMask;
      carry = t >> kDigitBits;
    }
    z[nx] = static_cast<uint32_t>(carry);
  }
  for (uint32_t j = 1; j < ny; ++j) {
    const uint64_t yj = y[j];
    uint32_t* row = z + j;
    uint64_t carry = 0;
    if (yj != 0) {
      for (uint32_t i = 0; i < nx; ++i) {
        const uint64_t t = x[i] * yj + row[i] + carry;
        row[i] = static_cast<uint32_t>(t) & kDigitMask;
        carry = t >> kDigitBits;
      }
    }
    row[nx] = static_cast<uint32_t>(carry);
  }
}

// Every cross product once, then all of them doubled together with the squares of the
// digits added in a single pass.
void SchoolbookSquare(const uint32_t* x, uint32_t n, uint32_t* z) {
  // Row i adds into z[2i+1 .. i+n-1], all written by row i-1, and sets z[i+n]; row 0
  // writes its positions outright, so z needs no clearing beforehand.
  z[0] = 0;
  {
    const uint64_t x0 = x[0];
    uint64_t carry = 0;
    for (uint32_t j = 1; j < n; ++j) {
      const uint64_t t = x0 * x[j] + carry;
      z[j] = static_cast<uint32_t>(t) & kDigitMask;
      carry = t >> kDigitBits;
    }
    z[n] = static_cast<uint32_t>(carry);
  }
  for (uint32_t i = 1; i < n; ++i) {
    const uint64_t xi = x[i];
    uint64_t carry = 0;
    if (xi != 0) {
      for (uint32_t j = i + 1; j < n; ++j) {
        const uint64_t t = xi * x[j] + z[i + j] + carry;
        z[i + j] = static_cast<uint32_t>(t) & kDigitMask;
        carry = t >> kDigitBits;
      }
    }
    z[i + n] = static_cast<uint32_t>(carry);
  }
  uint64_t carry = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t xi = x[i];
    uint64_t t = xi * xi + (static_cast<uint64_t>(z[2 * i]) << 1) + carry;
    z[2 * i] = static_cast<uint32_t>(t) & kDigitMask;
    t = (t >> kDigitBits) + (static_cast<uint64_t>(z[2 * i + 1]) << 1);
    z[2 * i + 1] = static_cast<uint32_t>(t) & kDigitMask;
    carry = t >> kDigitBits;
  }
}

// s[0 .. h] := x[0 .. m-1] + x[m .. m+h-1] for m <= h.
void AddHalves(const uint32_t* x, uint32_t m, uint32_t h, uint32_t* s) {
  s[h] = limbs::AddDigits(s, x + m, h, x, m);
}

// a[0 .. na-1] -= b[0 .. nb-1], nb <= na, a >= b.
void SubtractInto(uint32_t* a, uint32_t na, const uint32_t* b, uint32_t nb) {
  limbs::SubDigits(a, a, na, b, nb);
}

// a[0 .. na-1] += b[0 .. nb-1], nb <= na, the sum known to fit in na digits.
void AddInto(uint32_t* a, uint32_t na, const uint32_t* b, uint32_t nb) {
  limbs::AddDigits(a, a, na, b, nb);
}

// Adds the middle term into z[m .. 2n-1]: its digits above the top of z are zero because
// the whole product fits in 2n digits.
void AddMiddle(uint32_t* z, uint32_t n, uint32_t m, std::vector<uint32_t>& middle) {
  const uint32_t room = 2 * n - m;
  const auto used = std::min(room, static_cast<uint32_t>(middle.size()));
  AddInto(z + m, room, middle.data(), used);
}

void MulBalanced(const uint32_t* x, const uint32_t* y, uint32_t n, uint32_t* z) {
  if (n < kKaratsubaThreshold) {
    SchoolbookMul(x, n, y, n, z);
    return;
  }
  // x = x1 B^m + x0, y = y1 B^m + y0 with B = 2^31; the high halves are the longer ones.
  const uint32_t m = n / 2;
  const uint32_t h = n - m;
  MulBalanced(x, y, m, z);
  MulBalanced(x + m, y + m, h, z + 2 * m);
  std::vector<uint32_t> sums(2 * (h + 1));
  uint32_t* sx = sums.data();
  uint32_t* sy = sx + h + 1;
  AddHalves(x, m, h, sx);
  AddHalves(y, m, h, sy);
  std::vector<uint32_t> middle(2 * (h + 1));
  MulBalanced(sx, sy, h + 1, middle.data());
  // (x0 + x1)(y0 + y1) - x0 y0 - x1 y1 = x0 y1 + x1 y0, never negative.
  SubtractInto(middle.data(), 2 * (h + 1), z, 2 * m);
  SubtractInto(middle.data(), 2 * (h + 1), z + 2 * m, 2 * h);
  AddMiddle(z, n, m, middle);
}

void SquareBalanced(const uint32_t* x, uint32_t n, uint32_t* z) {
  if (n < kKaratsubaSquareThreshold) {
    SchoolbookSquare(x, n, z);
    return;
  }
  const uint32_t m = n / 2;
  const uint32_t h = n - m;
  SquareBalanced(x, m, z);
  SquareBalanced(x + m, h, z + 2 * m);
  std::vector<uint32_t> sum(h + 1);
  AddHalves(x, m, h, sum.data());
  std::vector<uint32_t> middle(2 * (h + 1));
  SquareBalanced(sum.data(), h + 1, middle.data());
  SubtractInto(middle.data(), 2 * (h + 1), z, 2 * m);
  SubtractInto(middle.data(), 2 * (h + 1), z + 2 * m, 2 * h);
  AddMiddle(z, n, m, middle);
}

}  // namespace

void MulDigits(const uint32_t* x, uint32_t nx, const uint32_t* y, uint32_t ny, uint32_t* z) {
  if (nx < ny) {
    std::swap(x, y);
    std::swap(nx, ny);
  }
  if (ny < kKaratsubaThreshold) {
    // The longer operand runs in the inner loop, where the carry chain is cheapest.
    SchoolbookMul(x, nx, y, ny, z);
    return;
  }
  if (nx == ny) {
    MulBalanced(x, y, nx, z);
    return;
  }
  // An unbalanced product as a sum of balanced ones over slices of the longer operand.
  std::fill(z, z + nx + ny, 0u);
  std::vector<uint32_t> partial(2 * static_cast<size_t>(ny));
  for (uint32_t offset = 0; offset < nx; offset += ny) {
    const uint32_t slice = std::min(ny, nx - offset);
    MulDigits(x + offset, slice, y, ny, partial.data());
    AddInto(z + offset, nx + ny - offset, partial.data(), slice + ny);
  }
}

void SquareDigits(const uint32_t* x, uint32_t n, uint32_t* z) {
  SquareBalanced(x, n, z);
}

}  // namespace velmorax::product
