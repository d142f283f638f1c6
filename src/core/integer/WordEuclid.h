// Euclid's algorithm on 64-bit word spans for the greatest common divisor and the modular
// inverse of the integer records, which convert to words once per call.
#pragma once

#include <cstdint>

#include "BigDigitKernels.h"
#include "Words.h"
#include "velmorax/BigInt.h"

namespace velmorax::euclid {

// The remainder sequence r0 > r1 > ... of two magnitudes and, when asked for, the cofactors
// of the second: r_i = (-1)^(i+1) * s_i * y (mod r0's start value), as magnitudes that
// alternate in sign, so the parity of the step count gives the sign and every cofactor stays
// at most the first value. Lehmer's method runs most steps on the leading 62 bits and applies
// them in one batch; once the remainders fit one word the rest run on machine words.
class WordEuclid {
 public:
  // Room for values of up to n words; cofactors are kept only when withCofactors is set.
  WordEuclid(uint32_t n, bool withCofactors);

  // r0 := x, r1 := y for x >= y, at most n words each (counts need not be trimmed);
  // s0 := 0, s1 := 1. Neither span may point into this object.
  void Start(const words::Word* x, uint32_t nx, const words::Word* y, uint32_t ny);

  // Runs the steps until r1 = 0; r0 is then the greatest common divisor.
  void Run();

  // g := r0 with Sign 1.
  void StoreGcd(TBigInt& g) const;

  // After Run on (m, y mod m) with cofactors: when the gcd is 1, inv := y^-1 mod m in
  // 1 .. m - 1 and true; otherwise false and inv untouched. m is the span given to Start.
  bool StoreInverse(const words::Word* m, uint32_t nm, TBigInt& inv);

 private:
  void FullStep();
  bool LehmerBatch();
  void WordTail();
  void ApplyCofactorMatrix(uint64_t a, uint64_t b, uint64_t c, uint64_t d);
  void ShiftCofactors(uint32_t ns2);
  void ReplaceCofactors(uint32_t ns2, uint32_t ns3);

  uint32_t capacity_;
  bool withCofactors_;
  kernels::ScratchWords buffer_;
  words::Word *r0_, *r1_, *r2_, *r3_, *s0_, *s1_, *s2_, *s3_, *q_;
  uint32_t n0_ = 0, n1_ = 0, ns0_ = 0, ns1_ = 0;
  uint64_t steps_ = 0;
};

}  // namespace velmorax::euclid
