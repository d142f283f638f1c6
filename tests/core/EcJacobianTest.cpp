// The joint multiple u1*P1 + u2*P2 of verification against the GMP model of the affine group
// law on a small prime field, where the interleaved NAF passes meet every exceptional case:
// a sum of O, equal points that must double, scalars at and around the group order.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <vector>

#include "EcJacobian.h"
#include "GmpCurve.h"
#include "GmpOracle.h"
#include "velmorax/EcCurve.h"

namespace velmorax {
namespace {

using testing::FromGmpPoint;
using testing::FromMpz;
using testing::GmpAdd;
using testing::GmpMultiply;
using testing::GmpPoint;
using testing::ToMpz;

TEST(MultiplyJointVariableTime, MatchesTheTwoAffineMultiplesAdded) {
  const mpz_class p = 10007, a = 2, b = 3;
  // The first point of y^2 = x^3 + 2x + 3 from x = 1, and its order.
  GmpPoint P;
  for (mpz_class x = 1; P.infinity; ++x) {
    const mpz_class f = testing::GmpMod(x * x * x + a * x + b, p);
    for (mpz_class y = 1; y < p; ++y) {
      if (testing::GmpMod(y * y - f, p) == 0) {
        P = testing::GmpFinitePoint(x, y);
        break;
      }
    }
  }
  long order = 1;
  for (GmpPoint R = P; !R.infinity; R = GmpAdd(R, P, p, a)) ++order;
  const GmpPoint minusP = testing::GmpFinitePoint(P.x, p - P.y);
  const std::vector<long> scalars = {0,  1,    2,         3,     5,         16,           17,
                                     31, 1000, order - 1, order, order + 1, 2 * order - 3};
  for (const GmpPoint& Q : {GmpMultiply(P, 7, p, a), P, minusP}) {
    for (long k1 : scalars) {
      for (long k2 : scalars) {
        SCOPED_TRACE(std::to_string(k1) + " " + std::to_string(k2));
        const GmpPoint expected = GmpAdd(GmpMultiply(P, k1, p, a), GmpMultiply(Q, k2, p, a), p, a);
        TECPoint R;
        ASSERT_TRUE(jacobian::MultiplyJointVariableTime(
            FromGmpPoint(P), FromMpz(k1), FromGmpPoint(Q), FromMpz(k2), FromMpz(p), FromMpz(a), R));
        ASSERT_EQ(R.Infinity, expected.infinity);
        if (!expected.infinity) {
          ASSERT_EQ(ToMpz(R.X), expected.x);
          ASSERT_EQ(ToMpz(R.Y), expected.y);
        }
      }
    }
  }
}

}  // namespace
}  // namespace velmorax
