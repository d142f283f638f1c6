// EC parameters and keys in the standard encodings, through OpenSSL's encoders and decoders:
// PEM or DER EC parameters (explicit or named curve), public keys (SubjectPublicKeyInfo)
// and private keys (PKCS#8 or SEC 1).
#pragma once

#include <cstdint>
#include <string>

#include "ParameterFile.h"

namespace velmorax {

enum TKeyPart : uint8_t { kpParams, kpPrivate, kpPublic };
enum TKeyEncoding : uint8_t { kePem, keDer };

// True when content is meant as PEM (its first non-blank text is "-----BEGIN") or DER (its
// first octet opens an ASN.1 SEQUENCE), rather than the JSON or text form.
bool IsKeyEncoding(const std::string& content);

// set := the curve in content, with R from a public key and X and R from a private key; the
// kind is told from the content. A PEM file may hold several blocks (parameters, private
// and public key, as 'generate --format pem' writes them): they must agree, and the most
// complete one is taken. Throws EBadInput("<where>: <fault>") for anything else: a wrong
// or missing PEM label, bytes after the DER, an undecodable or non-EC key, a binary-field
// curve, a point that is not on the curve.
void ReadKeyEncoding(const std::string& where, const std::string& content, TParameterSet& set);

// bytes := the part of set (p a b n h Gx Gy, with R for kpPublic and X, R for kpPrivate)
// with explicit parameters: "EC PARAMETERS", PKCS#8 "PRIVATE KEY" or SubjectPublicKeyInfo
// "PUBLIC KEY". Throws EBadInput("<where>: ...") when set lacks a value the part needs or
// OpenSSL refuses the values.
void WriteKeyEncoding(const std::string& where, const TParameterSet& set, TKeyPart part,
                      TKeyEncoding encoding, std::string& bytes);

// bytes := what 'generate --format' writes for a full set: PEM holds the EC PARAMETERS, the
// PKCS#8 PRIVATE KEY and the PUBLIC KEY one after the other; DER the private key alone.
void FormatKeyFile(const std::string& where, const TParameterSet& set, TKeyEncoding encoding,
                   std::string& bytes);

}  // namespace velmorax
