/*
 * Maps --hash names to OpenSSL digest algorithms, computes message digests, and turns a digest
 * into the integer e. ComputeDigest fetches the named algorithm on each call and hashes the whole
 * message at once. DigestRepresentative reduces the digest to its leftmost bits according to the
 * bit length of n.
 */
#include "Digest.h"

#include <array>

#include "BigBytes.h"
#include "CliError.h"
#include "DecimalInput.h"
#include "OpenSslHandles.h"

namespace velmorax {

// Must list the same names as the Name fields of kHashes.
const char* const kHashNames = "sha224|sha256|sha384|sha512|sha3-256|sha3-512|none";

namespace {

struct THashInfo {
  THash Hash;
  const char* Name;         // as --hash takes it
  const char* OpenSslName;  // as EVP_MD_fetch takes it
};

// The entries follow the order of the THash enum, because ComputeDigest indexes this table
// directly by the enum value.
constexpr std::array<THashInfo, 7> kHashes = {{
    {hsNone, "none", ""},
    {hsSha224, "sha224", "SHA2-224"},
    {hsSha256, "sha256", "SHA2-256"},
    {hsSha384, "sha384", "SHA2-384"},
    {hsSha512, "sha512", "SHA2-512"},
    {hsSha3_256, "sha3-256", "SHA3-256"},
    {hsSha3_512, "sha3-512", "SHA3-512"},
}};

using TDigestHandle = TOpenSslHandle<EVP_MD, EVP_MD_free>;

}  // namespace

void ParseHashName(const std::string& text, THash& hash) {
  for (const THashInfo& info : kHashes) {
    if (text == info.Name) {
      hash = info.Hash;
      return;
    }
  }
  std::string quoted;
  QuoteForMessage(text, quoted);
  throw EBadInput("--hash: " + quoted + " is not a hash; use one of " + kHashNames);
}

void ComputeDigest(THash hash, const std::string& message, std::string& digest) {
  digest.clear();
  if (hash == hsNone) return;
  const char* name = kHashes[hash].OpenSslName;
  // The fetched algorithm is released by the handle when it goes out of scope, including when a
  // throw follows.
  const TDigestHandle md(EVP_MD_fetch(nullptr, name, nullptr));
  if (!md) {
    throw EBadInput(std::string("--hash: the installed OpenSSL has no ") + name + " (" +
                    TakeOpenSslError() + ")");
  }
  // EVP_MAX_MD_SIZE fits the longest digest, and length gets the real size.
  std::array<unsigned char, EVP_MAX_MD_SIZE> buffer{};
  unsigned int length = 0;
  if (EVP_Digest(message.data(), message.size(), buffer.data(), &length, md.get(), nullptr) != 1) {
    throw EBadInput(std::string("--hash: ") + name + " failed: " + TakeOpenSslError());
  }
  digest.assign(reinterpret_cast<const char*>(buffer.data()), length);
}

void DigestRepresentative(const std::string& digest, const TBigInt& n, TBigInt& e) {
  // For example, a 256-bit n with a SHA-512 digest keeps only the leftmost 256 of its 512 bits. A
  // SHA-224 digest keeps all 224 bits.
  const size_t keep = BigBitLength(n);
  std::string binary;
  binary.reserve(digest.size() * 8);
  for (const char c : digest) {
    const auto octet = static_cast<unsigned char>(c);
    // Bits are written most significant first, so the string reads the digest as a big-endian
    // number.
    for (int bit = 7; bit >= 0; --bit) binary += ((octet >> bit) & 1) != 0 ? '1' : '0';
  }
  if (binary.size() > keep) binary.resize(keep);
  BinaryStringToBig(binary, e);
}

}  // namespace velmorax
