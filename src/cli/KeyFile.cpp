/*
 * Reads and writes EC parameters and keys as PEM or DER through OpenSSL. ReadKeyEncoding splits
 * PEM text into labelled blocks, or takes the whole content as DER. It decodes each block with
 * Decode, ranks each key by kind, checks that all blocks share one curve and public key, and keeps
 * the most complete one. When OpenSSL refuses an input, Decode asks PublicPointFault and
 * CurveFault for a more precise reason before using the queued OpenSSL error. WriteKeyEncoding
 * checks that the set holds every field its part needs before it builds and encodes a key, and
 * FormatKeyFile assembles the output of the generate command from it.
 */
#include "KeyFile.h"

#include <vector>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include "CliError.h"
#include "DecimalInput.h"
#include "EcPkey.h"
#include "NamedCurves.h"
#include "PointOctets.h"

namespace velmorax {

namespace {

const char* const kBegin = "-----BEGIN ";
const char* const kDashes = "-----";

// One block found by SplitPem; Text is a complete PEM string of its own, so each block is decoded
// apart from the others.
struct TPemBlock {
  std::string Label;
  std::string Text;  // BEGIN line to END line, as the PEM decoder reads it
};

// These are the only labels SplitPem accepts; any other label, for example a certificate, stops
// the read with an error instead of being skipped.
bool KnownLabel(const std::string& label) {
  return label == "EC PARAMETERS" || label == "PRIVATE KEY" || label == "EC PRIVATE KEY" ||
         label == "PUBLIC KEY";
}

// The PEM blocks of content in order. Text between blocks is allowed, as in OpenSSL.
void SplitPem(const std::string& where, const std::string& content,
              std::vector<TPemBlock>& blocks) {
  size_t at = content.find(kBegin);
  while (at != std::string::npos) {
    const size_t labelStart = at + std::string(kBegin).size();
    const size_t labelEnd = content.find(kDashes, labelStart);
    const size_t lineEnd = content.find('\n', labelStart);
    // The closing dashes must sit on the BEGIN line itself: in "-----BEGIN EC PARAMETERS-----\n",
    // labelStart points at the E and labelEnd at the dashes before the newline. If no dashes come
    // before the newline, the line is malformed.
    if (labelEnd == std::string::npos || (lineEnd != std::string::npos && labelEnd > lineEnd)) {
      throw EBadInput(where + ": PEM block " + std::to_string(blocks.size() + 1) +
                      " has a malformed BEGIN line");
    }
    TPemBlock block;
    block.Label = content.substr(labelStart, labelEnd - labelStart);
    const std::string endLine = "-----END " + block.Label + kDashes;
    const size_t end = content.find(endLine, labelEnd);
    const size_t nextBegin = content.find(kBegin, labelEnd);
    std::string quoted;
    QuoteForMessage(block.Label, quoted);
    // An END that lies beyond the next BEGIN counts as missing, so a block that is cut short never
    // swallows the block that follows it.
    if (end == std::string::npos || (nextBegin != std::string::npos && nextBegin < end)) {
      throw EBadInput(where + ": PEM block " + quoted +
                      " has no END line (the file is cut short or the labels differ)");
    }
    // This is tested before KnownLabel so that an encrypted key gets a message saying what to do,
    // not the generic label error.
    if (block.Label == "ENCRYPTED PRIVATE KEY") {
      throw EBadInput(where + ": holds an encrypted private key; decrypt it first (openssl pkey)");
    }
    if (!KnownLabel(block.Label)) {
      throw EBadInput(where + ": PEM block " + quoted +
                      " is not EC PARAMETERS, PRIVATE KEY, EC PRIVATE KEY or PUBLIC KEY");
    }
    // Text runs from the BEGIN marker to just past the END dashes; the added newline ends the last
    // line even when the file has no final newline.
    block.Text = content.substr(at, end + endLine.size() - at) + "\n";
    blocks.push_back(block);
    // The next search starts at this block's END, so any text between blocks is passed over.
    at = content.find(kBegin, end);
  }
}

// The curve library's reason for refusing der ("point is not on curve", "invalid compressed
// point", ...), or empty. OpenSSL's decoders try many structures and keep only a generic
// "unsupported", so the key is decoded once more by the single-structure readers, which
// leave the curve library's error in the queue.
std::string CurveFault(const std::string& der) {
  using TReader = EVP_PKEY* (*)(const unsigned char**, long);
  // The readers are tried in turn: one for private keys in PKCS#8 or the traditional form, and one
  // for bare EC parameters.
  const TReader readers[] = {
      [](const unsigned char** data, long length) {
        return d2i_AutoPrivateKey(nullptr, data, length);
      },
      [](const unsigned char** data, long length) {
        return d2i_KeyParams(EVP_PKEY_EC, nullptr, data, length);
      },
  };
  for (const TReader reader : readers) {
    // The queue is emptied before each attempt so that only the errors of this reader are
    // inspected.
    ERR_clear_error();
    const auto* data = reinterpret_cast<const unsigned char*>(der.data());
    EVP_PKEY_free(reader(&data, static_cast<long>(der.size())));
    // The first EC-library error that has a reason text is returned; the queue is cleared so that
    // no later caller sees it.
    for (unsigned long code = ERR_get_error(); code != 0; code = ERR_get_error()) {
      const char* reason = ERR_reason_error_string(code);
      if (ERR_GET_LIB(code) == ERR_LIB_EC && reason != nullptr) {
        ERR_clear_error();
        return reason;
      }
    }
  }
  // Empty when neither reader left an EC error; Decode then falls back to the decoder's own
  // reason.
  return "";
}

// Declared ahead of its definition because PublicPointFault decodes explicit parameters through
// Decode, and Decode in turn calls PublicPointFault.
void Decode(const std::string& where, const std::string& input, const char* type, TPkeyHandle& key,
            size_t& remaining);

using TPublicKeyInfoHandle = TOpenSslHandle<X509_PUBKEY, X509_PUBKEY_free>;

// For a SubjectPublicKeyInfo that OpenSSL refuses, the fault of its point, judged on its
// curve by the core's arithmetic (OpenSSL keeps only "decode error"); empty when der is no
// EC SubjectPublicKeyInfo or its point is fine.
std::string PublicPointFault(const std::string& where, const std::string& der) {
  const auto* data = reinterpret_cast<const unsigned char*>(der.data());
  const TPublicKeyInfoHandle info(d2i_X509_PUBKEY(nullptr, &data, static_cast<long>(der.size())));
  ASN1_OBJECT* algorithm = nullptr;
  const unsigned char* point = nullptr;
  int pointLength = 0;
  X509_ALGOR* identifier = nullptr;
  // Anything that is not a parseable SubjectPublicKeyInfo with the id-ecPublicKey algorithm yields
  // no fault, which leaves Decode to try CurveFault.
  if (!info ||
      X509_PUBKEY_get0_param(&algorithm, &point, &pointLength, &identifier, info.get()) != 1 ||
      OBJ_obj2nid(algorithm) != NID_X9_62_id_ecPublicKey) {
    ERR_clear_error();
    return "";
  }
  int parameterType = 0;
  const void* parameters = nullptr;
  // The parameters are either a curve OID or an explicit parameter SEQUENCE; any other type
  // reaches the final else branch and yields no fault.
  X509_ALGOR_get0(nullptr, &parameterType, &parameters, identifier);
  TParameterSet curve;
  try {
    if (parameterType == V_ASN1_OBJECT) {
      const int nid = OBJ_obj2nid(static_cast<const ASN1_OBJECT*>(parameters));
      // An OID that OpenSSL does not know is passed on as "?", which ReadNamedCurve rejects with
      // EBadInput; the catch below absorbs it.
      ReadNamedCurve(nid == NID_undef ? "?" : OBJ_nid2sn(nid), curve);
    } else if (parameterType == V_ASN1_SEQUENCE) {
      const auto* sequence = static_cast<const ASN1_STRING*>(parameters);
      const std::string parameterDer(reinterpret_cast<const char*>(ASN1_STRING_get0_data(sequence)),
                                     static_cast<size_t>(ASN1_STRING_length(sequence)));
      TPkeyHandle key;
      size_t remaining = 0;
      // Explicit parameters go through the same Decode, so a curve that OpenSSL refuses throws
      // here and the point is never judged.
      Decode(where, parameterDer, "DER", key, remaining);
      TPkeyKind kind = pkParameters;
      PkeyToParameterSet(where, key.get(), curve, kind);
    } else {
      return "";
    }
  } catch (const EBadInput&) {
    return "";
  }
  std::string fault;
  // The raw point octets are judged on the recovered curve; fault stays empty when the point is
  // acceptable.
  PointOctetsFault(
      curve, std::string(reinterpret_cast<const char*>(point), static_cast<size_t>(pointLength)),
      fault);
  return fault.empty() ? "" : "public key: " + fault;
}

// der := the octets of the one PEM block in text; empty when it does not decode.
void PemBlockOctets(const std::string& text, std::string& der) {
  der.clear();
  // The BIO reads text in place, which is sound because text outlives the BIO within this call.
  const TBioHandle bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* data = nullptr;
  long length = 0;
  if (bio && PEM_read_bio(bio.get(), &name, &header, &data, &length) == 1) {
    der.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  }
  // All three buffers are freed whether or not the read succeeded. data is wiped first because a
  // block may hold a private key, and the queue is emptied so that a failed read leaves no error
  // behind.
  OPENSSL_free(name);
  OPENSSL_free(header);
  OPENSSL_clear_free(data, static_cast<size_t>(length));
  ERR_clear_error();
}

// key := what OpenSSL decodes from input ("PEM" or "DER"); remaining := the octets left over.
void Decode(const std::string& where, const std::string& input, const char* type, TPkeyHandle& key,
            size_t& remaining) {
  EVP_PKEY* raw = nullptr;
  // Selection 0 lets the decoder find out whether it holds parameters, a public or a
  // private key; the key type is left open so that an RSA key is named as such.
  const TDecoderHandle decoder(
      OSSL_DECODER_CTX_new_for_pkey(&raw, type, nullptr, nullptr, 0, nullptr, nullptr));
  if (!decoder) throw EBadInput(where + ": OpenSSL has no " + type + " decoder");
  const auto* data = reinterpret_cast<const unsigned char*>(input.data());
  size_t length = input.size();
  // On return, length counts the octets the decoder did not consume; ReadKeyEncoding uses this to
  // find trailing bytes after DER.
  const int decoded = OSSL_DECODER_from_data(decoder.get(), &data, &length);
  // key takes raw before the result is checked, so whatever the decoder left in raw is owned and
  // freed.
  key.reset(raw);
  if (decoded != 1 || !key) {
    const bool pem = std::string(type) == "PEM";
    // The OpenSSL reason must be taken first, because PublicPointFault and CurveFault clear the
    // queue.
    std::string reason = TakeOpenSslError();
    std::string der = input;
    // For PEM, the base64 is decoded so that both fault finders, which read DER, can inspect the
    // octets.
    if (pem) PemBlockOctets(input, der);
    // The point is judged first, because for a SubjectPublicKeyInfo OpenSSL keeps only a generic
    // decode error.
    std::string fault = der.empty() ? "" : PublicPointFault(where, der);
    if (!fault.empty()) throw EBadInput(where + ": " + fault);
    fault = der.empty() ? "" : CurveFault(der);
    if (!fault.empty()) {
      throw EBadInput(where + ": holds a curve or point that OpenSSL refuses: " + fault);
    }
    // An empty der after PEM input means the block's text itself did not decode, which is a
    // clearer reason than the decoder's.
    if (pem && der.empty()) reason = "its base64 text does not decode";
    // OpenSSL's generic "unsupported" is reworded; any other reason is shown in parentheses after
    // the message.
    throw EBadInput(where + ": is not a " + (pem ? "PEM" : "DER") +
                    " encoding of EC parameters or an EC key" +
                    (reason == "unsupported" ? std::string(" (no structure OpenSSL knows fits)")
                                             : " (" + reason + ")"));
  }
  // remaining is set only after a successful decode.
  remaining = length;
}

}  // namespace

bool IsKeyEncoding(const std::string& content) {
  const size_t first = content.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  // Blanks may come before a PEM marker, but DER must begin at octet 0 with 0x30, the ASN.1
  // SEQUENCE tag. Content that is empty or all blank is neither.
  return content.compare(first, std::string(kBegin).size(), kBegin) == 0 ||
         (first == 0 && content[0] == '\x30');
}

void ReadKeyEncoding(const std::string& where, const std::string& content, TParameterSet& set) {
  std::vector<TPkeyHandle> keys;
  const size_t first = content.find_first_not_of(" \t\r\n");
  // A dash as the first non-blank character selects PEM; anything else is handed to the DER
  // decoder, which throws if it does not fit.
  if (first != std::string::npos && content[first] == '-') {
    std::vector<TPemBlock> blocks;
    SplitPem(where, content, blocks);
    for (size_t i = 0; i < blocks.size(); ++i) {
      // With one block, messages carry where alone; with several, the label is added, e.g.
      // "key.pem (PEM block "PUBLIC KEY")".
      const std::string blockWhere =
          blocks.size() == 1 ? where : where + " (PEM block \"" + blocks[i].Label + "\")";
      size_t remaining = 0;
      keys.emplace_back();
      // remaining is not checked here, because SplitPem already cut each block at its END line.
      Decode(blockWhere, blocks[i].Text, "PEM", keys.back(), remaining);
    }
  } else {
    size_t remaining = 0;
    keys.emplace_back();
    Decode(where, content, "DER", keys.back(), remaining);
    // DER must be consumed to its last octet: for a 100-octet file whose structure ends at octet
    // 98, remaining is 2 and the read fails.
    if (remaining != 0) {
      throw EBadInput(where + ": has " + std::to_string(remaining) +
                      " byte(s) after the end of the DER encoding");
    }
  }
  // The most complete key stands for the file; every other block must agree with it.
  size_t best = 0;
  // best ends at the first block whose kind compares highest; a tie keeps the earlier block.
  std::vector<TPkeyKind> kinds(keys.size(), pkParameters);
  for (size_t i = 0; i < keys.size(); ++i) {
    TParameterSet blockSet;
    // Each block is converted only to learn its kind; blockSet is discarded, and the chosen key is
    // converted again below.
    PkeyToParameterSet(where, keys[i].get(), blockSet, kinds[i]);
    if (kinds[i] > kinds[best]) best = i;
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i == best) continue;
    // Every block must share the chosen block's curve. Blocks that hold a key must also match its
    // public key, so a parameters block is compared by curve alone.
    if (EVP_PKEY_parameters_eq(keys[i].get(), keys[best].get()) != 1) {
      throw EBadInput(where + ": its PEM blocks hold different curves");
    }
    if (kinds[i] != pkParameters && EVP_PKEY_eq(keys[i].get(), keys[best].get()) != 1) {
      throw EBadInput(where + ": its PEM blocks hold different public keys");
    }
  }
  TPkeyKind kind = pkParameters;
  // This conversion fills set; kind is required by the call but is not used afterwards.
  PkeyToParameterSet(where, keys[best].get(), set, kind);
}

void WriteKeyEncoding(const std::string& where, const TParameterSet& set, TKeyPart part,
                      TKeyEncoding encoding, std::string& bytes) {
  bytes.clear();
  // Every part needs the curve fields; kpPublic adds R, and kpPrivate adds X and R, so a written
  // private key also carries its public point.
  const uint32_t curve = FieldBit(pfP) | FieldBit(pfA) | FieldBit(pfB) | FieldBit(pfN) |
                         FieldBit(pfH) | FieldBit(pfGx) | FieldBit(pfGy);
  const uint32_t needs = part == kpParams ? curve
                         : part == kpPublic
                             ? curve | FieldBit(pfRx) | FieldBit(pfRy)
                             : curve | FieldBit(pfX) | FieldBit(pfRx) | FieldBit(pfRy);
  // Fields are checked in ParameterFields order, and the first missing one is named by its JSON
  // key before OpenSSL is called.
  for (const TParameterFieldInfo& info : ParameterFields) {
    if ((needs & FieldBit(info.Field)) != 0 && !HasField(set, info.Field)) {
      throw EBadInput(where + ": key \"" + info.JsonKey + "\" is missing (the " +
                      (part == kpParams   ? "parameters need"
                       : part == kpPublic ? "public key needs"
                                          : "private key needs") +
                      " it)");
    }
  }
  const TPkeyKind kind = part == kpParams   ? pkParameters
                         : part == kpPublic ? pkPublicKey
                                            : pkPrivateKey;
  TPkeyHandle key;
  ParameterSetToPkey(where, set, kind, key);
  const int selection = part == kpParams   ? EVP_PKEY_KEY_PARAMETERS
                        : part == kpPublic ? EVP_PKEY_PUBLIC_KEY
                                           : EVP_PKEY_KEYPAIR;
  // Parameters use the type-specific EC form, labelled "EC PARAMETERS" in PEM; public keys use
  // SubjectPublicKeyInfo, and private keys PKCS#8.
  const char* structure = part == kpParams   ? "type-specific"
                          : part == kpPublic ? "SubjectPublicKeyInfo"
                                             : "PrivateKeyInfo";
  const TEncoderHandle encoder(OSSL_ENCODER_CTX_new_for_pkey(
      key.get(), selection, encoding == kePem ? "PEM" : "DER", structure, nullptr));
  unsigned char* data = nullptr;
  size_t length = 0;
  // A context with no encoders means that nothing matched this selection, format and structure; it
  // is reported like a failed encode.
  if (!encoder || OSSL_ENCODER_CTX_get_num_encoders(encoder.get()) == 0 ||
      OSSL_ENCODER_to_data(encoder.get(), &data, &length) != 1) {
    throw EBadInput(where + ": OpenSSL cannot encode the " + structure +
                    " structure: " + TakeOpenSslError());
  }
  bytes.assign(reinterpret_cast<const char*>(data), length);
  // The encoder's buffer is wiped before it is freed, because it may hold the private key; bytes
  // keeps its own copy.
  OPENSSL_clear_free(data, length);
}

void FormatKeyFile(const std::string& where, const TParameterSet& set, TKeyEncoding encoding,
                   std::string& bytes) {
  // DER holds one structure per file, so only the private key is written; it carries the curve and
  // R as well.
  if (encoding == keDer) {
    WriteKeyEncoding(where, set, kpPrivate, keDer, bytes);
    return;
  }
  std::string params, privateKey, publicKey;
  WriteKeyEncoding(where, set, kpParams, kePem, params);
  WriteKeyEncoding(where, set, kpPrivate, kePem, privateKey);
  WriteKeyEncoding(where, set, kpPublic, kePem, publicKey);
  // The order is parameters, private key, public key; ReadKeyEncoding accepts the blocks in any
  // order.
  bytes = params + privateKey + publicKey;
  // Only the temporary copy of the private key is wiped; bytes still holds it, and clearing bytes
  // is left to the caller.
  OPENSSL_cleanse(privateKey.data(), privateKey.size());
}

}  // namespace velmorax
