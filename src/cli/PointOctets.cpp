/*
 * Explains why octets fail to be a point of the curve. The uncompressed form 04 x y needs both
 * coordinates below p and y^2 = x^3 + a*x + b mod p. The compressed form 02/03 x needs x below p
 * and the right side to be a square mod p. Any other input is a form fault, and every length is
 * measured in the octet width of p.
 */
#include "PointOctets.h"

#include "BigBytes.h"

namespace velmorax {

namespace {

// value := x^3 + a*x + b mod p.
void CurveRightSide(const TParameterSet& set, const TBigInt& x, TBigInt& value) {
  TBigInt xSquared, xCubed, ax, partial;
  BigSquareMod(x, set.P, xSquared);
  BigMulMod(xSquared, x, set.P, xCubed);
  BigMulMod(set.A, x, set.P, ax);
  BigAddMod(xCubed, ax, set.P, partial);
  BigAddMod(partial, set.B, set.P, value);
}

bool BelowP(const TBigInt& value, const TBigInt& p) {
  return BigCompareAbs(value, p) == moSmaller;
}

}  // namespace

void PointOctetsFault(const TParameterSet& set, const std::string& octets, std::string& fault) {
  fault.clear();
  // For example, a 256-bit p gives a width of 32 octets, so 65 octets for the uncompressed form
  // and 33 for the compressed form.
  const size_t width = (BigBitLength(set.P) + 7) / 8;
  // Empty input is given the tag 0xFF, which matches no form and is not infinity, so it reaches
  // the form-fault message at the end.
  const unsigned char form = octets.empty() ? 0xFF : static_cast<unsigned char>(octets[0]);
  TBigInt x, y, right;
  if (form == 0x04 && octets.size() == 1 + 2 * width) {
    BytesToBig(octets.substr(1, width), x);
    BytesToBig(octets.substr(1 + width), y);
    if (!BelowP(x, set.P) || !BelowP(y, set.P)) {
      fault = "a coordinate of the point is not below p";
      return;
    }
    TBigInt left;
    BigSquareMod(y, set.P, left);
    CurveRightSide(set, x, right);
    if (BigCompareAbs(left, right) != moEqual) fault = "the point is not on the curve";
    return;
  }
  if ((form == 0x02 || form == 0x03) && octets.size() == 1 + width) {
    BytesToBig(octets.substr(1), x);
    if (!BelowP(x, set.P)) {
      fault = "the x of the compressed point is not below p";
      return;
    }
    CurveRightSide(set, x, right);
    int32_t symbol = 0;
    // A Jacobi symbol of -1 means x^3 + a*x + b has no square root; 0 (a zero right side) and 1
    // both pass.
    BigJacobi(right, set.P, symbol);
    if (symbol == -1) {
      fault = "the compressed point does not decompress (x^3 + a*x + b is not a square mod p)";
    }
    return;
  }
  // A lone 0x00 tag, or any input starting with 00 that fits no length, is reported as infinity.
  fault = form == 0x00 ? "the point is the point at infinity"
                       : "the point is not in a SEC 1 form of " + std::to_string(1 + width) +
                             " or " + std::to_string(1 + 2 * width) + " octets";
}

}  // namespace velmorax
