// Private digit-array kernels behind division, modular arithmetic and Montgomery powers.
// They work on plain spans of base-2^31 digits (least significant first) held in scratch
// buffers, so the hot modular paths touch the heap only when a result record must grow.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "velmorax/BigInt.h"

namespace velmorax::kernels {

inline constexpr uint32_t kBits = 31;
inline constexpr uint32_t kMask = 0x7FFFFFFFu;

// Working digits for one call: on the stack for the sizes the curve code uses, on the heap
// only for large operands. The contents start undefined.
class ScratchDigits {
 public:
  explicit ScratchDigits(size_t count) {
    if (count <= kInline) {
      data_ = inline_.data();
    } else {
      heap_.resize(count);
      data_ = heap_.data();
    }
  }
  ScratchDigits(const ScratchDigits&) = delete;
  ScratchDigits& operator=(const ScratchDigits&) = delete;

  uint32_t* data() { return data_; }
  uint32_t& operator[](size_t i) { return data_[i]; }

 private:
  static constexpr size_t kInline = 96;
  std::array<uint32_t, kInline> inline_;
  std::vector<uint32_t> heap_;
  uint32_t* data_;
};

// The digits and digit count of a normal-form record.
inline const uint32_t* DigitsOf(const TBigInt& a) {
  return a.Limbs.data() + 1;
}
inline uint32_t CountOf(const TBigInt& a) {
  return a.Limbs[0];
}
inline bool IsZeroRecord(const TBigInt& a) {
  return a.Limbs[0] == 1 && a.Limbs[1] == 0;
}

// The count without leading zero digits; at least 1 (a zero keeps one digit).
inline uint32_t TrimmedCount(const uint32_t* d, uint32_t n) {
  while (n > 1 && d[n - 1] == 0) --n;
  return n == 0 ? 1 : n;
}

inline bool IsZeroDigits(const uint32_t* d, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (d[i] != 0) return false;
  }
  return true;
}

// -1, 0 or +1 as a < b, a = b, a > b; counts need not be trimmed.
int CompareDigits(const uint32_t* a, uint32_t na, const uint32_t* b, uint32_t nb);

// r := the trimmed digits d[0 .. n-1] with the given Sign, in normal form. d must not point
// into r (r's array may move). n = 0 stores zero.
void StoreDigits(const uint32_t* d, uint32_t n, uint8_t sign, TBigInt& r);

// p[0 .. na+nb-1] := a * b. p must not overlap a or b.
void MulDigits(const uint32_t* a, uint32_t na, const uint32_t* b, uint32_t nb, uint32_t* p);

// a[0 .. n-1] -= b[0 .. nb-1] for a >= b and nb <= n, so no borrow leaves digit n-1.
void SubDigitsInPlace(uint32_t* a, uint32_t n, const uint32_t* b, uint32_t nb);

// a[0 .. n-1] += b[0 .. nb-1], nb <= n; returns the carry out of digit n-1 (0 or 1).
uint32_t AddDigitsInPlace(uint32_t* a, uint32_t n, const uint32_t* b, uint32_t nb);

// q[0 .. na-nb] := a div b and r[0 .. nb-1] := a mod b, for na >= nb >= 1 and b's top
// digit nonzero. q may be null when only the remainder is wanted. Neither output may
// overlap an input.
void DivModDigits(const uint32_t* a, uint32_t na, const uint32_t* b, uint32_t nb, uint32_t* q,
                  uint32_t* r);

// r := the Euclidean residue of the signed value (x, negative) modulo the magnitude m
// (nonzero, nm trimmed), with Sign 1. x and m may be r's own digits: the residue is formed
// in scratch before r is written.
void StoreEuclideanResidue(const uint32_t* x, uint32_t nx, bool negative, const uint32_t* m,
                           uint32_t nm, TBigInt& r);

}  // namespace velmorax::kernels
