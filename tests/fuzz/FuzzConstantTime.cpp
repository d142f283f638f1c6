// The constant-time field (the arithmetic of secret scalars) against GMP on fuzzed odd moduli
// of 2 to 1088 bits and operands of any size: reduction of secrets, sums, differences,
// products, squares, powers with a public exponent and Fermat inverses, whose mask must say
// exactly whether the result is the inverse.
#include "ConstantTimeField.h"
#include "FuzzSupport.h"

using namespace velmorax;
using namespace velmorax::fuzz;

namespace {

constexpr size_t kMaxModulusBytes = 8 * field::kMaxSecretWords;
constexpr size_t kMaxOperandBytes = 3 * kMaxModulusBytes;
constexpr size_t kMaxExponentBytes = 32;

std::string Value(const field::ConstantTimeField& f, const field::SecretResidue& x) {
  TBigInt v;
  f.ToPublicInteger(x, v);
  return Decimal(v);
}

void Expect(const field::ConstantTimeField& f, const field::SecretResidue& x, mpz_srcptr expected,
            const char* what) {
  const std::string got = Value(f, x);
  FUZZ_CHECK(got == GmpDecimal(expected),
             std::string(what) + ": " + got + " != " + GmpDecimal(expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t operation = data[0] % 6;
  const bool negative = (data[1] & 1) != 0;
  const std::vector<std::string> parts = SplitInput(data + 2, size - 2, '\xff', 3);
  TMpz m, a, b;
  FromBytes(parts[0].substr(0, kMaxModulusBytes), false, m.get());
  mpz_setbit(m.get(), 0);  // odd
  if (mpz_cmp_ui(m.get(), 3) < 0) mpz_set_ui(m.get(), 3);
  FromBytes(parts.size() > 1 ? parts[1].substr(0, kMaxOperandBytes) : "", negative, a.get());
  FromBytes(parts.size() > 2 ? parts[2].substr(0, kMaxOperandBytes) : "", false, b.get());

  TBigInt mBig, aBig, bBig;
  ToBig(m.get(), mBig);
  ToBig(a.get(), aBig);
  ToBig(b.get(), bBig);
  field::ConstantTimeField f;
  FUZZ_CHECK(f.Initialise(mBig), "Initialise refused an odd modulus of at most 1088 bits");
  field::SecretResidue x, y, r;
  f.FromSecret(aBig, x);  // |a| mod m
  f.FromSecret(bBig, y);
  TMpz absA, aMod, bMod, expected;
  mpz_abs(absA.get(), a.get());
  mpz_mod(aMod.get(), absA.get(), m.get());
  mpz_mod(bMod.get(), b.get(), m.get());
  Expect(f, x, aMod.get(), "FromSecret");

  switch (operation) {
    case 0:
      f.Add(x, y, r);
      mpz_add(expected.get(), aMod.get(), bMod.get());
      mpz_mod(expected.get(), expected.get(), m.get());
      Expect(f, r, expected.get(), "Add");
      break;
    case 1:
      f.Subtract(x, y, r);
      mpz_sub(expected.get(), aMod.get(), bMod.get());
      mpz_mod(expected.get(), expected.get(), m.get());
      Expect(f, r, expected.get(), "Subtract");
      break;
    case 2:
      f.Multiply(x, y, r);
      mpz_mul(expected.get(), aMod.get(), bMod.get());
      mpz_mod(expected.get(), expected.get(), m.get());
      Expect(f, r, expected.get(), "Multiply");
      break;
    case 3:
      f.Square(x, r);
      mpz_mul(expected.get(), aMod.get(), aMod.get());
      mpz_mod(expected.get(), expected.get(), m.get());
      Expect(f, r, expected.get(), "Square");
      break;
    case 4: {  // x^e for a public e
      TMpz e;
      FromBytes(parts.size() > 2 ? parts[2].substr(0, kMaxExponentBytes) : "", false, e.get());
      TBigInt eBig;
      ToBig(e.get(), eBig);
      f.PowerPublicExponent(x, eBig, r);
      mpz_powm(expected.get(), aMod.get(), e.get(), m.get());
      Expect(f, r, expected.get(), "PowerPublicExponent");
      break;
    }
    case 5: {  // the mask is set exactly when r * x = 1, and always for a prime m and x != 0
      const field::SecretWord mask = f.InvertByFermat(x, r);
      TMpz product, rValue;
      mpz_set_str(rValue.get(), Value(f, r).c_str(), 10);
      mpz_mul(product.get(), rValue.get(), aMod.get());
      mpz_mod(product.get(), product.get(), m.get());
      const bool inverse = mpz_cmp_ui(product.get(), 1) == 0;
      FUZZ_CHECK(mask == (inverse ? ~field::SecretWord{0} : 0), "InvertByFermat: mask");
      if (mpz_probab_prime_p(m.get(), 25) != 0 && mpz_sgn(aMod.get()) != 0) {
        FUZZ_CHECK(inverse, "InvertByFermat: no inverse modulo a prime");
      }
      break;
    }
  }
  return 0;
}
