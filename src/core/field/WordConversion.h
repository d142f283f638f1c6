// Conversions between the base-2^31 integer records and 64-bit words, done once at the
// boundary of an operation.
#pragma once

#include <cstdint>

#include "MontgomeryKernels.h"
#include "velmorax/BigInt.h"

namespace velmorax::field {

// out[0 .. n-1] := |v| in base 2^64; false (out unspecified) when |v| needs more than n words.
bool WordsFromBig(const TBigInt& v, Word* out, uint32_t n);

// v := the value of w[0 .. n-1] in normal form with Sign 1.
void BigFromWords(const Word* w, uint32_t n, TBigInt& v);

// The number of 64-bit words |v| needs (1 for zero).
uint32_t WordCount(const TBigInt& v);

}  // namespace velmorax::field
