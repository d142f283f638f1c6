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
#include "Words.h"
#include "velmorax/BigInt.h"

namespace velmorax::kernels {

// Working space for one call: on the stack for the sizes the curve code uses, on the heap
// only for large operands. The contents start undefined.
template <typename T, size_t kInline>
class Scratch {
 public:
  explicit Scratch(size_t count) {
    if (count <= kInline) {
      data_ = inline_.data();
    } else {
      heap_.resize(count);
      data_ = heap_.data();
    }
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  T* data() { return data_; }
  T& operator[](size_t i) { return data_[i]; }

 private:
  std::array<T, kInline> inline_;
  std::vector<T> heap_;
  T* data_;
};

// Base-2^31 digits, and 64-bit words (room for the operands, product and remainder of a
// 1024-bit modular product).
using ScratchDigits = Scratch<uint32_t, 96>;
using ScratchWords = Scratch<uint64_t, 128>;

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

// w[0 .. WordsForDigits(count of a) - 1] := |a|; returns the count without leading zero
// words (at least 1). w must not point into a.
uint32_t PackMagnitude(const TBigInt& a, words::Word* w);

// r := the value of the words w[0 .. n-1] with the given Sign, in normal form. w must not
// point into r.
void StoreWords(const words::Word* w, uint32_t n, uint8_t sign, TBigInt& r);

// r := the Euclidean residue of the signed value (x[0 .. nx-1], negative) modulo the
// magnitude m[0 .. nm-1] (top word nonzero), with Sign 1. x is the working space of the
// reduction: it needs room for max(nx + 1, nm) words and is left undefined. Neither x nor m
// may point into r or overlap each other.
void StoreWordResidue(words::Word* x, uint32_t nx, bool negative, const words::Word* m, uint32_t nm,
                      TBigInt& r);

// r := the Euclidean residue, with Sign 1, of a signed value whose magnitude leaves the
// remainder rest (below m) modulo m: rest itself, or m - rest for a negative value.
void StoreDoubleWordResidue(words::DoubleWord rest, bool negative, words::DoubleWord m, TBigInt& r);

}  // namespace velmorax::kernels
