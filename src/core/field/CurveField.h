// The prime field of a curve: the field engine with the curve coefficient a kept in
// Montgomery form, so that the point formulas need no conversion inside their loops.
#pragma once

#include <cstdint>

#include "MontgomeryField.h"
#include "velmorax/BigInt.h"

namespace velmorax::curve {

using field::FieldElement;

// Moduli of up to kMaxFieldWords 64-bit words are served; larger ones take the affine route.
inline constexpr uint32_t kMaxFieldWords = field::kMaxFieldWords;

class PrimeField : public field::MontgomeryField {
 public:
  // Sets up GF(p) with the curve coefficient a; false (nothing usable) when p is even,
  // below 3 or longer than kMaxFieldWords words.
  bool Initialise(const TBigInt& p, const TBigInt& a) {
    if (!MontgomeryField::Initialise(p)) return false;
    FromInteger(a, a_);
    return true;
  }
  const FieldElement& A() const { return a_; }

 private:
  FieldElement a_;
};

}  // namespace velmorax::curve
