// The record conversions on the digit layer's word packing.
#include "WordConversion.h"

#include "BigDigitKernels.h"
#include "SmallValues.h"
#include "WordPacking.h"

namespace velmorax::field {

bool WordsFromBig(const TBigInt& v, Word* out, uint32_t n) {
  return words::PackDigits(values::StoredDigits(v).data(), values::DigitCount(v), out, n);
}

void BigFromWords(const Word* w, uint32_t n, TBigInt& v) {
  kernels::StoreWords(w, n, 1, v);
}

uint32_t WordCount(const TBigInt& v) {
  return (values::BitLength(v) + 63) / 64;
}

}  // namespace velmorax::field
