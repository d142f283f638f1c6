/*
 * Maps curve names to OpenSSL's built-in curves and lists the prime-field ones. ListNamedCurves
 * and ReadNamedCurve both build each curve's parameters through NamedCurveKey. They use a curve
 * only when IsPrimeField confirms a prime field, so binary-field curves never appear in the list
 * and are refused by name.
 */
#include "NamedCurves.h"

#include <openssl/core_names.h>
#include <openssl/objects.h>

#include "CliError.h"
#include "DecimalInput.h"
#include "EcPkey.h"

namespace velmorax {

namespace {

// SEC 2 names that OpenSSL keeps only under their X9.62 names.
struct TAlias {
  const char* Name;
  const char* OpenSslName;
};
// Only an exact match is rewritten; every other name passes unchanged to the NIST and short-name
// lookups.
constexpr TAlias kAliases[] = {{"secp192r1", "prime192v1"}, {"secp256r1", "prime256v1"}};

// key := the parameters of the named curve nid; false when OpenSSL cannot make them.
bool NamedCurveKey(int nid, TPkeyHandle& key) {
  // Parameters are generated from the group name, so a curve that OpenSSL knows but cannot build
  // counts as unknown.
  const TPkeyContextHandle context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* raw = nullptr;
  const bool made = context && EVP_PKEY_paramgen_init(context.get()) == 1 &&
                    EVP_PKEY_CTX_set_group_name(context.get(), OBJ_nid2sn(nid)) == 1 &&
                    EVP_PKEY_paramgen(context.get(), &raw) == 1;
  key.reset(raw);
  if (!made) ERR_clear_error();
  return made && key;
}

bool IsPrimeField(EVP_PKEY* key) {
  // The buffer starts zero-filled, and known guards the comparison, so a failed query never counts
  // as a prime field.
  char fieldType[64] = {};
  const bool known = EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_EC_FIELD_TYPE, fieldType,
                                                    sizeof fieldType, nullptr) == 1;
  ERR_clear_error();
  return known && std::string(fieldType) == SN_X9_62_prime_field;
}

}  // namespace

void ListNamedCurves(std::vector<std::pair<std::string, std::string>>& names) {
  names.clear();
  // The first call, given no buffer, returns the count; the second fills the vector sized from it.
  const size_t count = EC_get_builtin_curves(nullptr, 0);
  std::vector<EC_builtin_curve> curves(count);
  EC_get_builtin_curves(curves.data(), count);
  for (const EC_builtin_curve& curve : curves) {
    TPkeyHandle key;
    if (!NamedCurveKey(curve.nid, key) || !IsPrimeField(key.get())) continue;
    names.emplace_back(OBJ_nid2sn(curve.nid), curve.comment != nullptr ? curve.comment : "");
  }
}

void ReadNamedCurve(const std::string& name, TParameterSet& set) {
  std::string quoted;
  QuoteForMessage(name, quoted);
  const std::string where = "--curve " + quoted;
  std::string openSslName = name;
  for (const TAlias& alias : kAliases) {
    if (name == alias.Name) openSslName = alias.OpenSslName;
  }
  // NIST names such as "P-256" are tried first; NID_undef from that lookup sends the name on to
  // the short-name lookup.
  int nid = EC_curve_nist2nid(openSslName.c_str());
  if (nid == NID_undef) nid = OBJ_sn2nid(openSslName.c_str());
  TPkeyHandle key;
  if (nid == NID_undef || !NamedCurveKey(nid, key)) {
    throw EBadInput(where +
                    ": is not a curve the installed OpenSSL knows "
                    "(see velmorax-cli curves)");
  }
  if (!IsPrimeField(key.get())) {
    throw EBadInput(where + ": is a binary-field curve; only prime-field curves are supported");
  }
  TPkeyKind kind = pkParameters;
  PkeyToParameterSet(where, key.get(), set, kind);
}

}  // namespace velmorax
