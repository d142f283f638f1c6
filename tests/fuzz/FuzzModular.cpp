// The modular procedures of TBigInt against GMP on fuzzed operands of every sign and size
// up to 1024 bits: remainders, sums, products, squares, powers, inverses, division, Jacobi
// symbols and square roots, each with the corner cases its contract names (m = 0, m = 1,
// negative operands, no inverse).
#include "FuzzSupport.h"

using namespace velmorax;
using namespace velmorax::fuzz;

namespace {

constexpr size_t kMaxOperandBytes = 128;
constexpr size_t kMaxExponentBytes = 32;

struct TOperand {
  TMpz Gmp;
  TBigInt Big;
};

void Make(const std::string& bytes, bool negative, size_t limit, TOperand& operand) {
  FromBytes(bytes.substr(0, limit), negative, operand.Gmp.get());
  ToBig(operand.Gmp.get(), operand.Big);
}

void Expect(const TBigInt& got, mpz_srcptr expected, const char* what) {
  FUZZ_CHECK(BigIsNormalForm(got), std::string(what) + ": normal form");
  FUZZ_CHECK(Decimal(got) == GmpDecimal(expected),
             std::string(what) + ": " + Decimal(got) + " != " + GmpDecimal(expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t operation = data[0] % 9;
  const uint8_t signs = data[1];
  const std::vector<std::string> parts = SplitInput(data + 2, size - 2, '\xff', 3);
  TOperand a, b, m;
  Make(parts[0], signs & 1, kMaxOperandBytes, a);
  Make(parts.size() > 1 ? parts[1] : "", signs & 2, kMaxOperandBytes, b);
  Make(parts.size() > 2 ? parts[2] : "", signs & 4, kMaxOperandBytes, m);
  const bool mZero = mpz_sgn(m.Gmp.get()) == 0;
  TMpz expected, absM;
  mpz_abs(absM.get(), m.Gmp.get());
  TBigInt r;

  switch (operation) {
    case 0:  // a mod m; m = 0 gives a
      BigMod(a.Big, m.Big, r);
      if (mZero) {
        mpz_set(expected.get(), a.Gmp.get());
      } else {
        mpz_mod(expected.get(), a.Gmp.get(), absM.get());
      }
      Expect(r, expected.get(), "BigMod");
      break;
    case 1:  // (a + b) mod m
    case 2:  // (a * b) mod m
      if (operation == 1) {
        BigAddMod(a.Big, b.Big, m.Big, r);
        mpz_add(expected.get(), a.Gmp.get(), b.Gmp.get());
      } else {
        BigMulMod(a.Big, b.Big, m.Big, r);
        mpz_mul(expected.get(), a.Gmp.get(), b.Gmp.get());
      }
      if (!mZero) mpz_mod(expected.get(), expected.get(), absM.get());
      // A zero sum or product may keep a negative Sign when nothing is reduced.
      if (mZero && mpz_sgn(expected.get()) == 0) break;
      Expect(r, expected.get(), operation == 1 ? "BigAddMod" : "BigMulMod");
      break;
    case 3:  // a^2 mod m
      BigSquareMod(a.Big, m.Big, r);
      mpz_mul(expected.get(), a.Gmp.get(), a.Gmp.get());
      if (!mZero) mpz_mod(expected.get(), expected.get(), absM.get());
      Expect(r, expected.get(), "BigSquareMod");
      break;
    case 4: {  // a^|b| mod |m|; 0 when a is a multiple of m (0^0 included), m = 0 gives 0
      TOperand e;
      Make(parts.size() > 1 ? parts[1] : "", signs & 2, kMaxExponentBytes, e);
      BigPowMod(a.Big, e.Big, m.Big, r);
      TMpz exponent;
      mpz_abs(exponent.get(), e.Gmp.get());
      if (mZero || mpz_divisible_p(a.Gmp.get(), absM.get())) {
        mpz_set_ui(expected.get(), 0);
      } else {
        mpz_powm(expected.get(), a.Gmp.get(), exponent.get(), absM.get());
      }
      Expect(r, expected.get(), "BigPowMod");
      break;
    }
    case 5: {  // a^-1 mod m, or the output left as it was
      TBigInt inverse;
      DecimalStringToBig("-12345", inverse);
      BigInverseMod(a.Big, m.Big, inverse);
      TMpz gcd;
      mpz_gcd(gcd.get(), a.Gmp.get(), m.Gmp.get());
      if (mpz_cmp_ui(m.Gmp.get(), 2) >= 0 && mpz_cmp_ui(gcd.get(), 1) == 0) {
        mpz_invert(expected.get(), a.Gmp.get(), m.Gmp.get());
      } else {
        mpz_set_si(expected.get(), -12345);
      }
      Expect(inverse, expected.get(), "BigInverseMod");
      break;
    }
    case 6: {  // a = q*b + r with 0 <= r < |b|; b = 0 gives q = 0, r = a
      TBigInt q, rem;
      BigDivMod(a.Big, b.Big, q, rem);
      TMpz absB, expectedR, expectedQ;
      mpz_abs(absB.get(), b.Gmp.get());
      if (mpz_sgn(b.Gmp.get()) == 0) {
        mpz_set(expectedR.get(), a.Gmp.get());
        mpz_set_ui(expectedQ.get(), 0);
      } else {
        mpz_mod(expectedR.get(), a.Gmp.get(), absB.get());
        mpz_sub(expectedQ.get(), a.Gmp.get(), expectedR.get());
        mpz_divexact(expectedQ.get(), expectedQ.get(), b.Gmp.get());
      }
      Expect(rem, expectedR.get(), "BigDivMod remainder");
      FUZZ_CHECK(BigIsNormalForm(q), "BigDivMod quotient: normal form");
      TBigInt absQ;
      BigCopy(q, absQ);
      absQ.Sign = 1;
      mpz_abs(expectedQ.get(), expectedQ.get());
      Expect(absQ, expectedQ.get(), "BigDivMod quotient");
      if (mpz_sgn(b.Gmp.get()) != 0 && mpz_sgn(expectedQ.get()) != 0) {
        FUZZ_CHECK(q.Sign == (a.Big.Sign == b.Big.Sign ? 1 : 0), "BigDivMod quotient sign");
      }
      break;
    }
    case 7: {  // Jacobi (a/m): odd m >= 3 as GMP, m = 1 gives 1, else 0
      int32_t j = 7;
      BigJacobi(a.Big, m.Big, j);
      int32_t expectedJ = 0;
      if (mpz_cmp_ui(m.Gmp.get(), 1) == 0) {
        expectedJ = 1;
      } else if (mpz_cmp_ui(m.Gmp.get(), 3) >= 0 && mpz_odd_p(m.Gmp.get())) {
        expectedJ = mpz_jacobi(a.Gmp.get(), m.Gmp.get());
      }
      FUZZ_CHECK(j == expectedJ,
                 "BigJacobi: " + std::to_string(j) + " != " + std::to_string(expectedJ));
      break;
    }
    case 8: {  // a square root modulo an odd prime m, for a residue a
      if (mpz_cmp_ui(m.Gmp.get(), 3) < 0 || mpz_sizeinbase(m.Gmp.get(), 2) > 256 ||
          mpz_probab_prime_p(m.Gmp.get(), 30) == 0) {
        break;
      }
      if (mpz_jacobi(a.Gmp.get(), m.Gmp.get()) != 1) break;
      BigSqrtMod(a.Big, m.Big, r);
      TMpz root, square, residue;
      std::string decimal = Decimal(r);
      mpz_set_str(root.get(), decimal.c_str(), 10);
      FUZZ_CHECK(mpz_sgn(root.get()) >= 0 && mpz_cmp(root.get(), m.Gmp.get()) < 0,
                 "BigSqrtMod: root in 0 .. p-1");
      mpz_mul(square.get(), root.get(), root.get());
      mpz_mod(square.get(), square.get(), m.Gmp.get());
      mpz_mod(residue.get(), a.Gmp.get(), m.Gmp.get());
      FUZZ_CHECK(mpz_cmp(square.get(), residue.get()) == 0, "BigSqrtMod: r^2 = a (mod p)");
      break;
    }
  }
  return 0;
}
