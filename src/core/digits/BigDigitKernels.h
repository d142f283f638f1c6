// Private digit-array kernels behind division, modular arithmetic and Montgomery powers.
// They work on plain spans of base-2^31 digits (least significant first) held in scratch
// buffers, so the hot modular paths touch the heap only when a result record must grow.
// The digit vocabulary and carry loops they build on live in BigLimbs.h, the products in
// BigProductDigits.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BigLimbs.h"
#include "velmorax/BigInt.h"

namespace velmorax::kernels {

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

// -1, 0 or +1 as a < b, a = b, a > b; counts need not be trimmed.
int CompareDigits(const uint32_t* a, uint32_t na, const uint32_t* b, uint32_t nb);

// r := the trimmed digits d[0 .. n-1] with the given Sign, in normal form. d must not point
// into r (r's array may move). n = 0 stores zero.
void StoreDigits(const uint32_t* d, uint32_t n, uint8_t sign, TBigInt& r);

// q[0 .. na-nb] := a div b and r[0 .. nb-1] := a mod b, for na >= nb >= 1 and b's top
// digit nonzero. q may be null when only the remainder is wanted. Neither output may
// overlap an input.
void DivModDigits(const uint32_t* a, uint32_t na, const uint32_t* b, uint32_t nb, uint32_t* q,
                  uint32_t* r);

// out[0 .. nm-1] := x mod m for any count nx and a nonzero m of nm trimmed digits. out
// must not overlap x.
void ReduceDigits(const uint32_t* x, uint32_t nx, const uint32_t* m, uint32_t nm, uint32_t* out);

// r := the Euclidean residue of the signed value (x, negative) modulo the magnitude m
// (nonzero, nm trimmed), with Sign 1. x and m may be r's own digits: the residue is formed
// in scratch before r is written.
void StoreEuclideanResidue(const uint32_t* x, uint32_t nx, bool negative, const uint32_t* m,
                           uint32_t nm, TBigInt& r);

}  // namespace velmorax::kernels
