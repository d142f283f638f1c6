/*
 * Converts an ECDSA pair (r, s) between TBigInt values and the two byte forms other tools
 * exchange. The DER path goes through OpenSSL: each integer travels as minimal big-endian bytes
 * into a BIGNUM, is wrapped in an ECDSA_SIG and serialized, and decoding parses, re-encodes and
 * checks positivity before copying back. The P1363 path needs no OpenSSL, only fixed-width halves.
 * Decoders report through ok and fault, while a DER encoding failure throws EBadInput.
 */
#include "SignatureCodec.h"

#include "BigBytes.h"
#include "CliError.h"
#include "OpenSslHandles.h"

namespace velmorax {

namespace {

// BN_bin2bn reads the bytes as an unsigned big-endian magnitude. The returned handle frees the
// number unless ownership is released.
TBigNumHandle ToBigNum(const TBigInt& value) {
  std::string bytes;
  BigToMinimalBytes(value, bytes);
  TBigNumHandle number(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<int>(bytes.size()), nullptr));
  if (!number) throw EBadInput("out of memory in OpenSSL: " + TakeOpenSslError());
  return number;
}

// BN_num_bytes gives the minimal length, so a zero BIGNUM yields an empty byte string.
void FromBigNum(const BIGNUM* number, TBigInt& value) {
  std::string bytes(static_cast<size_t>(BN_num_bytes(number)), '\0');
  BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()));
  BytesToBig(bytes, value);
}

}  // namespace

void EncodeSignatureDer(const TBigInt& r, const TBigInt& s, std::string& der) {
  der.clear();
  TEcdsaSigHandle signature(ECDSA_SIG_new());
  TBigNumHandle rNumber = ToBigNum(r);
  TBigNumHandle sNumber = ToBigNum(s);
  // Both numbers are built before this check. If ECDSA_SIG_set0 fails it takes no ownership, so
  // the handles still free them when the throw unwinds.
  if (!signature || ECDSA_SIG_set0(signature.get(), rNumber.get(), sNumber.get()) != 1) {
    throw EBadInput("cannot build the DER signature: " + TakeOpenSslError());
  }
  // The signature owns both numbers now.
  rNumber.release();
  // Without these releases, the handles and the signature would both free the same numbers.
  sNumber.release();
  unsigned char* encoded = nullptr;
  const int length = i2d_ECDSA_SIG(signature.get(), &encoded);
  if (length <= 0) throw EBadInput("cannot encode the DER signature: " + TakeOpenSslError());
  der.assign(reinterpret_cast<const char*>(encoded), static_cast<size_t>(length));
  OPENSSL_free(encoded);
}

void DecodeSignatureDer(const std::string& der, TBigInt& r, TBigInt& s, bool& ok,
                        std::string& fault) {
  ok = false;
  fault.clear();
  const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
  // d2i_ECDSA_SIG moves cursor past the bytes it consumed. The trailing-byte test below relies on
  // that.
  const TEcdsaSigHandle signature(d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(der.size())));
  if (!signature) {
    const std::string reason = TakeOpenSslError();
    fault = "is not a DER ECDSA signature" +
            (reason == "unknown reason" ? std::string() : " (" + reason + ")");
    return;
  }
  // A parse can succeed on input that is not strict DER. Requiring the re-encoding to equal the
  // input byte for byte rejects such forms and anything after the sequence.
  unsigned char* encoded = nullptr;
  const int length = i2d_ECDSA_SIG(signature.get(), &encoded);
  const bool same = length > 0 && static_cast<size_t>(length) == der.size() &&
                    der.compare(0, der.size(), reinterpret_cast<const char*>(encoded),
                                static_cast<size_t>(length)) == 0;
  OPENSSL_free(encoded);
  if (!same) {
    // If the parse stopped short of the end, the extra bytes are the fault. For example, a valid
    // signature with one appended byte leaves cursor one short. Otherwise all bytes were consumed
    // but in a non-strict encoding.
    fault = static_cast<size_t>(cursor - reinterpret_cast<const unsigned char*>(der.data())) <
                    der.size()
                ? "has bytes after the DER signature"
                : "is not in strict DER form (its re-encoding differs)";
    return;
  }
  const BIGNUM* rNumber = nullptr;
  const BIGNUM* sNumber = nullptr;
  ECDSA_SIG_get0(signature.get(), &rNumber, &sNumber);
  // DER INTEGERs may be zero or negative, but r and s must both be positive.
  if (BN_is_negative(rNumber) || BN_is_negative(sNumber) || BN_is_zero(rNumber) ||
      BN_is_zero(sNumber)) {
    fault = "holds an r or s that is not positive";
    return;
  }
  FromBigNum(rNumber, r);
  FromBigNum(sNumber, s);
  ok = true;
}

void EncodeSignatureP1363(const TBigInt& r, const TBigInt& s, size_t width, std::string& bytes,
                          bool& ok) {
  std::string rBytes, sBytes;
  // s is encoded only if r fit in width octets.
  BigToBytes(r, width, rBytes, ok);
  if (ok) BigToBytes(s, width, sBytes, ok);
  bytes = ok ? rBytes + sBytes : std::string();
}

void DecodeSignatureP1363(const std::string& bytes, size_t width, TBigInt& r, TBigInt& s, bool& ok,
                          std::string& fault) {
  // For width 32 the input must be exactly 64 bytes: the first 32 are r, the rest s. No range or
  // positivity check is made here.
  ok = bytes.size() == 2 * width;
  if (!ok) {
    fault = "has " + std::to_string(bytes.size()) + " bytes; a P1363 signature for this n has " +
            std::to_string(2 * width) + " (r and s, " + std::to_string(width) + " each)";
    return;
  }
  fault.clear();
  BytesToBig(bytes.substr(0, width), r);
  BytesToBig(bytes.substr(width), s);
}

}  // namespace velmorax
