// The message hashes of standard ECDSA (computed by OpenSSL) and the number e taken from a
// digest as FIPS 186-5 and SEC 1 take it.
#pragma once

#include <cstdint>
#include <string>

#include "velmorax/BigInt.h"

namespace velmorax {

enum THash : uint8_t { hsNone, hsSha224, hsSha256, hsSha384, hsSha512, hsSha3_256, hsSha3_512 };

// The names --hash accepts, as listed in help texts.
extern const char* const kHashNames;

// hash := the hash named by text (one of kHashNames, "none" for the window's scheme); throws
// EBadInput("--hash: ...") for any other name.
void ParseHashName(const std::string& text, THash& hash);

// digest := hash(message) as raw octets. hash must not be hsNone (then digest is empty).
// Throws EBadInput when the installed OpenSSL lacks the hash.
void ComputeDigest(THash hash, const std::string& message, std::string& digest);

// e := the leftmost bitlen(n) bits of digest read as a big-endian number (all of it when the
// digest is not longer), n > 0.
void DigestRepresentative(const std::string& digest, const TBigInt& n, TBigInt& e);

}  // namespace velmorax
