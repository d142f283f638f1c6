/*
 * Converts between OpenSSL's EVP_PKEY and the program's TParameterSet for prime-field elliptic
 * curves. PkeyToParameterSet reads p, a, b, n, h and the generator through OpenSSL's named
 * parameters. It then adds the public point and the private scalar when the key holds them,
 * marking each filled field in set.Present and reporting the richest kind found.
 * ParameterSetToPkey goes the other way: it encodes G and R as uncompressed points of the field's
 * byte width, pushes every value into an OSSL_PARAM builder, and asks OpenSSL to build the key for
 * the selection that kind calls for. Each OpenSSL failure becomes an EBadInput prefixed with
 * where.
 */
#include "EcPkey.h"

#include <openssl/core_names.h>
#include <openssl/obj_mac.h>

#include <array>
#include <vector>

#include "BigBytes.h"
#include "CliError.h"

namespace velmorax {

namespace {

// Copies the named BIGNUM parameter into value through its minimal big-endian bytes. Throws when
// OpenSSL does not supply the parameter for this key.
void GetNumber(const std::string& where, EVP_PKEY* key, const char* name, TBigInt& value) {
  BIGNUM* raw = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &raw) != 1) {
    throw EBadInput(where + ": OpenSSL gives no " + name + " for this key (" + TakeOpenSslError() +
                    ")");
  }
  const TBigNumHandle number(raw);
  // BN_num_bytes gives the minimal length, so a zero value gives an empty string and 65537 gives
  // the three bytes 01 00 01, which BN_bn2bin then fills.
  std::string bytes(static_cast<size_t>(BN_num_bytes(number.get())), '\0');
  BN_bn2bin(number.get(), reinterpret_cast<unsigned char*>(bytes.data()));
  BytesToBig(bytes, value);
}

// Probes for a parameter without throwing. The fetched value is discarded, and the error queue is
// cleared so that a failed probe leaves no stale entry for a later TakeOpenSslError message.
bool HasNumber(EVP_PKEY* key, const char* name) {
  BIGNUM* raw = nullptr;
  const bool has = EVP_PKEY_get_bn_param(key, name, &raw) == 1;
  BN_clear_free(raw);
  ERR_clear_error();
  return has;
}

// The generator as the key's group gives it, asked for uncompressed so that it splits into
// x and y without curve arithmetic.
void GetGenerator(const std::string& where, EVP_PKEY* key, size_t width, TParameterSet& set) {
  // This sets the format on the caller's key itself. It must come before the generator is read, so
  // that the octet string comes back as 04 || x || y.
  if (EVP_PKEY_set_utf8_string_param(key, OSSL_PKEY_PARAM_EC_POINT_CONVERSION_FORMAT,
                                     "uncompressed") != 1) {
    throw EBadInput(where + ": OpenSSL cannot give the base point uncompressed (" +
                    TakeOpenSslError() + ")");
  }
  // The buffer is sized exactly for an uncompressed point: a 256-bit p gives width 32 and 65
  // octets.
  std::string octets(1 + 2 * width, '\0');
  size_t length = 0;
  // The exact length and the 0x04 prefix together reject any other point form that OpenSSL might
  // return.
  if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_EC_GENERATOR,
                                      reinterpret_cast<unsigned char*>(octets.data()),
                                      octets.size(), &length) != 1 ||
      length != octets.size() || octets[0] != 0x04) {
    throw EBadInput(where + ": OpenSSL gives no uncompressed base point for this curve (" +
                    TakeOpenSslError() + ")");
  }
  // With width 32, x is octets 1 to 32 and y is octets 33 to 64.
  BytesToBig(octets.substr(1, width), set.Gx);
  BytesToBig(octets.substr(1 + width, width), set.Gy);
}

// The BIGNUM goes into keep because the builder refers to it until OSSL_PARAM_BLD_to_param copies
// the values out.
void PushNumber(OSSL_PARAM_BLD* builder, const char* name, const TBigInt& value,
                std::vector<TBigNumHandle>& keep) {
  std::string bytes;
  BigToMinimalBytes(value, bytes);
  keep.emplace_back(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<int>(bytes.size()), nullptr));
  // BN_bin2bn returns null when it fails; it is stored first, so this one check covers both that
  // failure and a refused push.
  if (!keep.back() || OSSL_PARAM_BLD_push_BN(builder, name, keep.back().get()) != 1) {
    throw EBadInput(std::string("OpenSSL cannot take ") + name + ": " + TakeOpenSslError());
  }
}

// 04 || x || y with both coordinates width octets long; false when one does not fit.
bool UncompressedPoint(const TBigInt& x, const TBigInt& y, size_t width, std::string& octets) {
  std::string xBytes, yBytes;
  bool ok = false;
  BigToBytes(x, width, xBytes, ok);
  // y is converted only when x fit. On any failure octets is left empty.
  if (ok) BigToBytes(y, width, yBytes, ok);
  octets = ok ? "\x04" + xBytes + yBytes : std::string();
  return ok;
}

}  // namespace

void PkeyToParameterSet(const std::string& where, EVP_PKEY* key, TParameterSet& set,
                        TPkeyKind& kind) {
  // SM2 keys are accepted alongside EC ones. Any other type is named in the message when the key
  // reports it.
  if (!EVP_PKEY_is_a(key, "EC") && !EVP_PKEY_is_a(key, "SM2")) {
    const char* type = EVP_PKEY_get0_type_name(key);
    throw EBadInput(where + ": holds " + (type != nullptr ? std::string(type) : "a non-EC") +
                    " key material, not an EC key or EC parameters");
  }
  // The zero-filled buffer keeps data() a terminated string for the comparison below.
  std::array<char, 64> fieldType{};
  if (EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_EC_FIELD_TYPE, fieldType.data(),
                                     fieldType.size(), nullptr) != 1) {
    throw EBadInput(where + ": OpenSSL does not tell the field of this curve (" +
                    TakeOpenSslError() + ")");
  }
  if (std::string(fieldType.data()) != SN_X9_62_prime_field) {
    throw EBadInput(where + ": is on a binary-field curve (" + fieldType.data() +
                    "); only prime-field curves are supported");
  }
  // Present is cleared first, so a throw in any read below leaves no field marked from an earlier
  // use of set.
  set.Present = 0;
  GetNumber(where, key, OSSL_PKEY_PARAM_EC_P, set.P);
  GetNumber(where, key, OSSL_PKEY_PARAM_EC_A, set.A);
  GetNumber(where, key, OSSL_PKEY_PARAM_EC_B, set.B);
  GetNumber(where, key, OSSL_PKEY_PARAM_EC_ORDER, set.N);
  // The cofactor is optional in the encoding; OpenSSL then works it out from p and n.
  GetNumber(where, key, OSSL_PKEY_PARAM_EC_COFACTOR, set.H);
  // The width is p's byte length rounded up: a 521-bit p gives (521 + 7) / 8 = 66.
  GetGenerator(where, key, (BigBitLength(set.P) + 7) / 8, set);
  // Set only after all seven reads have succeeded.
  set.Present = FieldBit(pfP) | FieldBit(pfA) | FieldBit(pfB) | FieldBit(pfN) | FieldBit(pfH) |
                FieldBit(pfGx) | FieldBit(pfGy);
  kind = pkParameters;
  // kind rises from parameters to public to private as each part is found. Only x is probed; a
  // missing y then throws in GetNumber.
  if (HasNumber(key, OSSL_PKEY_PARAM_EC_PUB_X)) {
    GetNumber(where, key, OSSL_PKEY_PARAM_EC_PUB_X, set.Rx);
    GetNumber(where, key, OSSL_PKEY_PARAM_EC_PUB_Y, set.Ry);
    set.Present |= FieldBit(pfRx) | FieldBit(pfRy);
    kind = pkPublicKey;
  }
  // A private key without public coordinates still ends as pkPrivateKey, with Rx and Ry left
  // unmarked.
  if (HasNumber(key, OSSL_PKEY_PARAM_PRIV_KEY)) {
    GetNumber(where, key, OSSL_PKEY_PARAM_PRIV_KEY, set.X);
    set.Present |= FieldBit(pfX);
    kind = pkPrivateKey;
  }
}

void ParameterSetToPkey(const std::string& where, const TParameterSet& set, TPkeyKind kind,
                        TPkeyHandle& key) {
  // G and R are padded to p's byte width, the length of an uncompressed point on this field.
  const size_t width = (BigBitLength(set.P) + 7) / 8;
  std::string generator, publicPoint;
  if (!UncompressedPoint(set.Gx, set.Gy, width, generator)) {
    throw EBadInput(where + ": G does not fit the field size");
  }
  // R is encoded for public and private kinds alike, so set must carry Rx and Ry even for a
  // private key.
  if (kind != pkParameters && !UncompressedPoint(set.Rx, set.Ry, width, publicPoint)) {
    throw EBadInput(where + ": R does not fit the field size");
  }
  const TParamBuildHandle builder(OSSL_PARAM_BLD_new());
  std::vector<TBigNumHandle> keep;
  // At most six numbers are pushed: p, a, b, n, h and X.
  keep.reserve(8);
  // The explicit encoding makes OpenSSL serialize the curve by its values rather than by a curve
  // name.
  if (!builder ||
      OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_EC_FIELD_TYPE,
                                      SN_X9_62_prime_field, 0) != 1 ||
      OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_EC_ENCODING,
                                      OSSL_PKEY_EC_ENCODING_EXPLICIT, 0) != 1 ||
      OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_EC_POINT_CONVERSION_FORMAT,
                                      OSSL_PKEY_EC_POINT_CONVERSION_FORMAT_UNCOMPRESSED, 0) != 1 ||
      OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_EC_GENERATOR,
                                       generator.data(), generator.size()) != 1) {
    throw EBadInput(where + ": OpenSSL cannot take the curve: " + TakeOpenSslError());
  }
  PushNumber(builder.get(), OSSL_PKEY_PARAM_EC_P, set.P, keep);
  PushNumber(builder.get(), OSSL_PKEY_PARAM_EC_A, set.A, keep);
  PushNumber(builder.get(), OSSL_PKEY_PARAM_EC_B, set.B, keep);
  PushNumber(builder.get(), OSSL_PKEY_PARAM_EC_ORDER, set.N, keep);
  PushNumber(builder.get(), OSSL_PKEY_PARAM_EC_COFACTOR, set.H, keep);
  if (kind != pkParameters &&
      OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, publicPoint.data(),
                                       publicPoint.size()) != 1) {
    throw EBadInput(where + ": OpenSSL cannot take R: " + TakeOpenSslError());
  }
  // The private scalar is pushed only for pkPrivateKey; for pkPublicKey, X is never read.
  if (kind == pkPrivateKey) PushNumber(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, set.X, keep);
  const TParamsHandle params(OSSL_PARAM_BLD_to_param(builder.get()));
  const TPkeyContextHandle context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  // The selection matches kind, so OpenSSL imports only the parts that kind includes.
  const int selection = kind == pkPrivateKey  ? EVP_PKEY_KEYPAIR
                        : kind == pkPublicKey ? EVP_PKEY_PUBLIC_KEY
                                              : EVP_PKEY_KEY_PARAMETERS;
  EVP_PKEY* raw = nullptr;
  if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
      EVP_PKEY_fromdata(context.get(), &raw, selection, params.get()) != 1) {
    throw EBadInput(where + ": OpenSSL refuses the curve or key: " + TakeOpenSslError());
  }
  // key is replaced only once OpenSSL has built the whole key, so a throw leaves it untouched.
  key.reset(raw);
}

}  // namespace velmorax
