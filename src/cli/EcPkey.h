// The bridge between a parameter set and OpenSSL's EVP_PKEY for prime-field EC keys: what
// the PEM/DER codec and the named curves share. Included only by files that use OpenSSL.
#pragma once

#include <string>

#include "OpenSslHandles.h"
#include "ParameterFile.h"

namespace velmorax {

// What an EVP_PKEY holds, from least to most.
enum TPkeyKind : uint8_t { pkParameters, pkPublicKey, pkPrivateKey };

// set := the curve of key (p a b n h Gx Gy), plus Rx Ry when it holds a public key and X when
// it holds a private key; kind := which. Throws EBadInput("<where>: ...") for a key that is
// not EC, a binary-field curve, or values OpenSSL will not give out.
void PkeyToParameterSet(const std::string& where, EVP_PKEY* key, TParameterSet& set,
                        TPkeyKind& kind);

// key := an EC key with set's explicit prime-field parameters, and X and R when kind asks
// for them (set must hold them). Throws EBadInput("<where>: ...") when OpenSSL refuses the
// values (e.g. G or R not on the curve).
void ParameterSetToPkey(const std::string& where, const TParameterSet& set, TPkeyKind kind,
                        TPkeyHandle& key);

}  // namespace velmorax
