// Owning handles for the OpenSSL objects the command line uses, and the text of OpenSSL's
// error queue. Only the few files that talk to libcrypto include this header.
#pragma once

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/decoder.h>
#include <openssl/ec.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>
#include <string>

namespace velmorax {

template <typename T, void (*Free)(T*)>
struct TOpenSslDeleter {
  void operator()(T* object) const { Free(object); }
};

template <typename T, void (*Free)(T*)>
using TOpenSslHandle = std::unique_ptr<T, TOpenSslDeleter<T, Free>>;

// BN_clear_free: big numbers here may hold a private key.
using TBigNumHandle = TOpenSslHandle<BIGNUM, BN_clear_free>;
using TBioHandle = TOpenSslHandle<BIO, BIO_free_all>;
using TDecoderHandle = TOpenSslHandle<OSSL_DECODER_CTX, OSSL_DECODER_CTX_free>;
using TEncoderHandle = TOpenSslHandle<OSSL_ENCODER_CTX, OSSL_ENCODER_CTX_free>;
using TEcdsaSigHandle = TOpenSslHandle<ECDSA_SIG, ECDSA_SIG_free>;
using TPkeyHandle = TOpenSslHandle<EVP_PKEY, EVP_PKEY_free>;
using TPkeyContextHandle = TOpenSslHandle<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using TParamBuildHandle = TOpenSslHandle<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>;
using TParamsHandle = TOpenSslHandle<OSSL_PARAM, OSSL_PARAM_free>;
using TDigestContextHandle = TOpenSslHandle<EVP_MD_CTX, EVP_MD_CTX_free>;

// The reason of the most telling error in OpenSSL's queue (the first from the curve or ASN.1
// code, else the last), e.g. "point is not on curve"; "unknown reason" for an empty queue.
// Empties the queue.
std::string TakeOpenSslError();

}  // namespace velmorax
