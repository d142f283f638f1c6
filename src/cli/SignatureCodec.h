// The byte forms of an ECDSA signature (r, s) that other tools exchange: DER (an ASN.1
// SEQUENCE of two INTEGERs, through OpenSSL) and IEEE P1363 (r || s, fixed width).
#pragma once

#include <cstddef>
#include <string>

#include "velmorax/BigInt.h"

namespace velmorax {

// der := the DER encoding of the signature; r and s must be positive.
void EncodeSignatureDer(const TBigInt& r, const TBigInt& s, std::string& der);

// r, s := the signature in der. ok := false, with fault saying why, unless der is exactly
// one DER ECDSA-Sig-Value whose re-encoding equals der (no BER forms, no trailing bytes)
// holding two positive integers.
void DecodeSignatureDer(const std::string& der, TBigInt& r, TBigInt& s, bool& ok,
                        std::string& fault);

// bytes := r and s big-endian, each exactly width octets (width = the octet length of n).
// ok := false (bytes empty) when r or s does not fit.
void EncodeSignatureP1363(const TBigInt& r, const TBigInt& s, size_t width, std::string& bytes,
                          bool& ok);

// r, s := the two halves of bytes. ok := false, with fault, unless bytes is exactly 2 * width
// octets long.
void DecodeSignatureP1363(const std::string& bytes, size_t width, TBigInt& r, TBigInt& s, bool& ok,
                          std::string& fault);

}  // namespace velmorax
