// Integers as the unsigned big-endian octet strings that the standard encodings carry.
#pragma once

#include <cstddef>
#include <string>

#include "velmorax/BigInt.h"

namespace velmorax {

// The number of binary digits of |a|; 0 for zero.
size_t BigBitLength(const TBigInt& a);

// value := the non-negative number whose big-endian octets are bytes (empty gives zero).
void BytesToBig(const std::string& bytes, TBigInt& value);

// bytes := |value| as exactly width big-endian octets, zeros in front. ok := false (bytes
// empty) when |value| needs more than width octets.
void BigToBytes(const TBigInt& value, size_t width, std::string& bytes, bool& ok);

// bytes := |value| in the fewest big-endian octets (one zero octet for zero).
void BigToMinimalBytes(const TBigInt& value, std::string& bytes);

}  // namespace velmorax
