// The SEC 1 octet forms of a curve point (04 x y, 02/03 x), judged with the core's
// arithmetic, so that a refused public key can be refused with its actual fault.
#pragma once

#include <string>

#include "ParameterFile.h"

namespace velmorax {

// fault := why octets are not a point of the curve y^2 = x^3 + a*x + b over set's p: a
// malformed form, a coordinate not below p, an uncompressed point off the curve, or a
// compressed x for which x^3 + a*x + b has no square root; empty when it is a point.
void PointOctetsFault(const TParameterSet& set, const std::string& octets, std::string& fault);

}  // namespace velmorax
