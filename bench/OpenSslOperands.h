// Our records handed to OpenSSL through decimal text, for the benchmarks that run OpenSSL on
// the very same numbers.
#pragma once

#include <openssl/bn.h>

#include <string>

#include "velmorax/BigInt.h"

namespace velmorax::bench {

// A new BIGNUM, which the caller frees.
inline BIGNUM* ToBignum(const std::string& decimal) {
  BIGNUM* result = nullptr;
  BN_dec2bn(&result, decimal.c_str());
  return result;
}

inline BIGNUM* ToBignum(const TBigInt& value) {
  std::string text;
  BigToDecimalString(value, text);
  return ToBignum(text);
}

}  // namespace velmorax::bench
