// Checks shared by the integer tests.
#pragma once

#include <gtest/gtest.h>

#include "velmorax/BigInt.h"

namespace velmorax::testing {

// Sign and limbs alike, so that a zero's Sign and any unnormalised digits count too.
inline void ExpectSameRecord(const TBigInt& expected, const TBigInt& actual) {
  EXPECT_EQ(expected.Sign, actual.Sign);
  EXPECT_EQ(expected.Limbs, actual.Limbs);
}

}  // namespace velmorax::testing
