// The prime-field named curves of the installed OpenSSL, by name.
#pragma once

#include <string>
#include <vector>

#include "ParameterFile.h"

namespace velmorax {

// names := the short names of every prime-field curve the installed OpenSSL knows, in its
// order, each followed by its description (e.g. "secp256k1", "SECG curve over a 256 bit
// prime field").
void ListNamedCurves(std::vector<std::pair<std::string, std::string>>& names);

// set := p a b n h Gx Gy of the prime-field curve called name: an OpenSSL short name, a
// NIST name ("P-256") or a SEC 2 name ("secp256r1" for "prime256v1"). Throws
// EBadInput("--curve <name>: ...") for an unknown or binary-field curve.
void ReadNamedCurve(const std::string& name, TParameterSet& set);

}  // namespace velmorax
