// The cost of "Gen Params" at the window's start sizes, and of signing and verifying on CM
// curves beside OpenSSL's ECDSA on the very same curve, key and message number.
#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "OpenSslOperands.h"
#include "velmorax/BigInt.h"
#include "velmorax/ECDSA.h"
#include "velmorax/EcCurve.h"
#include "velmorax/Random.h"

// The EC_KEY interface is deprecated in OpenSSL 3 but is the one that signs on a curve given
// by its p, a, b and generator without building an explicit-parameter key by hand.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace velmorax {
namespace {

// ---------------------------------------------------------------------------------------
// "Gen Params": start value, curve search, private and public key
// ---------------------------------------------------------------------------------------

// Texts as RandomDecimalText draws them; read as base-256 digits, a text of L characters
// gives a start of 8L - 2 bits.
const std::map<int64_t, std::vector<std::u16string>> kStartTexts = {
    {62, {u"13579246", u"20240515", u"31415926", u"-7654321"}},
    {70, {u"123456789", u"-12345678", u"271828182", u"987654321"}},
    {78, {u"2718281828", u"1414213562", u"-271828182", u"2147483647"}},
    {86, {u"-1414213562", u"-2147483648", u"-1234567890", u"-2024051501"}},
};

void BM_GenParams(benchmark::State& state) {
  const std::vector<std::u16string>& texts = kStartTexts.at(state.range(0));
  size_t next = 0;
  for (auto _ : state) {
    TBigInt p, a, b, h, n, X;
    TECPoint G, R;
    TextToBig(texts[next++ % texts.size()], p);
    GenerateNonSingularCurve(p, a, b, h, n, 60, G);
    RandomScalar(n, X);
    EcPointMultiply(G, p, a, X, R);
    benchmark::DoNotOptimize(R);
  }
}
BENCHMARK(BM_GenParams)
    ->ArgName("bits")
    ->Arg(62)
    ->Arg(70)
    ->Arg(78)
    ->Arg(86)
    ->Iterations(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------
// Signing and verifying, ours and OpenSSL's
// ---------------------------------------------------------------------------------------

using bench::ToBignum;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "EcdsaBench set-up failed: %s\n", what);
  std::abort();
}

// A CM curve, a key pair and a message short enough to count whole (8m <= bitlen(n) - 1),
// so its octets are the representative e and OpenSSL, given them as its digest, signs the
// same number without cutting it.
struct SigningSetup {
  TBigInt p, a, b, h, n, X, k;
  TECPoint G, R;
  std::u16string message;
  std::string r, s;

  EC_GROUP* group = nullptr;
  EC_KEY* key = nullptr;
  std::vector<unsigned char> digest;
  ECDSA_SIG* openSslSignature = nullptr;
};

SigningSetup BuildSetup(const char* start, int32_t minOrderBits) {
  SigningSetup c;
  DecimalStringToBig(start, c.p);
  GenerateCmCurve(c.p, c.a, c.b, c.h, c.n, minOrderBits, c.G);
  RandomScalar(c.n, c.X);
  RandomScalar(c.n, c.k);
  EcPointMultiply(c.G, c.p, c.a, c.X, c.R);

  std::string nBits;
  BigToBinaryString(c.n, nBits);
  const size_t characters = (nBits.size() - 1) / 8;
  const std::u16string filler = u"Pay Bob 1000 EUR for the ECC lecture notes, volume 2.";
  for (size_t i = 0; i < characters; ++i) c.message.push_back(filler[i % filler.size()]);
  for (char16_t ch : c.message) c.digest.push_back(static_cast<unsigned char>(ch));

  EcdsaSign(c.message, c.p, c.a, c.X, c.n, c.k, c.G, c.r, c.s);
  if (c.r.empty()) Fail("our signature");

  BN_CTX* context = BN_CTX_new();
  BIGNUM *p = ToBignum(c.p), *a = ToBignum(c.a), *b = ToBignum(c.b), *n = ToBignum(c.n),
         *h = ToBignum(c.h), *X = ToBignum(c.X);
  BIGNUM *gx = ToBignum(c.G.X), *gy = ToBignum(c.G.Y), *rx = ToBignum(c.R.X), *ry = ToBignum(c.R.Y);
  c.group = EC_GROUP_new_curve_GFp(p, a, b, context);
  if (c.group == nullptr) Fail("EC_GROUP_new_curve_GFp");
  EC_POINT* generator = EC_POINT_new(c.group);
  EC_POINT* publicKey = EC_POINT_new(c.group);
  if (EC_POINT_set_affine_coordinates(c.group, generator, gx, gy, context) != 1 ||
      EC_GROUP_set_generator(c.group, generator, n, h) != 1 ||
      EC_POINT_set_affine_coordinates(c.group, publicKey, rx, ry, context) != 1) {
    Fail("OpenSSL group or points");
  }
  c.key = EC_KEY_new();
  if (EC_KEY_set_group(c.key, c.group) != 1 || EC_KEY_set_private_key(c.key, X) != 1 ||
      EC_KEY_set_public_key(c.key, publicKey) != 1 || EC_KEY_check_key(c.key) != 1) {
    Fail("OpenSSL key: R is not X*G on this curve");
  }

  // Our signature must pass OpenSSL's verification, and OpenSSL's must pass ours.
  ECDSA_SIG* ours = ECDSA_SIG_new();
  ECDSA_SIG_set0(ours, ToBignum(c.r), ToBignum(c.s));
  if (ECDSA_do_verify(c.digest.data(), static_cast<int>(c.digest.size()), ours, c.key) != 1) {
    Fail("OpenSSL rejects our signature");
  }
  ECDSA_SIG_free(ours);
  c.openSslSignature = ECDSA_do_sign(c.digest.data(), static_cast<int>(c.digest.size()), c.key);
  if (c.openSslSignature == nullptr) Fail("ECDSA_do_sign");
  char* theirR = BN_bn2dec(ECDSA_SIG_get0_r(c.openSslSignature));
  char* theirS = BN_bn2dec(ECDSA_SIG_get0_s(c.openSslSignature));
  bool valid = false;
  EcdsaVerify(c.message, theirR, theirS, c.p, c.a, c.n, c.G, c.R, valid);
  if (!valid) Fail("we reject OpenSSL's signature");
  OPENSSL_free(theirR);
  OPENSSL_free(theirS);

  EC_POINT_free(generator);
  EC_POINT_free(publicKey);
  for (BIGNUM* value : {p, a, b, n, h, X, gx, gy, rx, ry}) BN_free(value);
  BN_CTX_free(context);
  return c;
}

// Curves searched once per run from fixed starts (86 bits: "-1414213562" read as base-256
// digits; 256 bits: 2^255 + 12345).
const SigningSetup& SetupFor(int64_t bits) {
  static const SigningSetup curve86 = BuildSetup("54634020616524751915267634", 80);
  static const SigningSetup curve256 = BuildSetup(
      "57896044618658097711785492504343953926634992332820282019728792003956564832313", 250);
  if (bits == 86) return curve86;
  if (bits == 256) return curve256;
  // 2^383 + 12345 and 2^520 + 12345.
  static const SigningSetup curve384 = BuildSetup(
      "197010030981972396061395200500718069025398696352327233339741"
      "46702122860885748605305707133127442457820403313995165753",
      376);
  static const SigningSetup curve521 = BuildSetup(
      "34323988300653048574909503995406966086347176500716527046972317295927715916988280"
      "26061279820330727277488648155695740429018560993999858321906287014145557540921",
      512);
  return bits == 384 ? curve384 : curve521;
}

void BM_VelmoraxSign(benchmark::State& state) {
  const SigningSetup& c = SetupFor(state.range(0));
  for (auto _ : state) {
    std::string r, s;
    EcdsaSign(c.message, c.p, c.a, c.X, c.n, c.k, c.G, r, s);
    benchmark::DoNotOptimize(s);
  }
}

void BM_VelmoraxVerify(benchmark::State& state) {
  const SigningSetup& c = SetupFor(state.range(0));
  for (auto _ : state) {
    bool valid = false;
    EcdsaVerify(c.message, c.r, c.s, c.p, c.a, c.n, c.G, c.R, valid);
    if (!valid) state.SkipWithError("signature not valid");
  }
}

void BM_OpenSslSign(benchmark::State& state) {
  const SigningSetup& c = SetupFor(state.range(0));
  for (auto _ : state) {
    ECDSA_SIG* signature = ECDSA_do_sign(c.digest.data(), static_cast<int>(c.digest.size()), c.key);
    benchmark::DoNotOptimize(signature);
    ECDSA_SIG_free(signature);
  }
}

void BM_OpenSslVerify(benchmark::State& state) {
  const SigningSetup& c = SetupFor(state.range(0));
  for (auto _ : state) {
    if (ECDSA_do_verify(c.digest.data(), static_cast<int>(c.digest.size()), c.openSslSignature,
                        c.key) != 1) {
      state.SkipWithError("signature not valid");
    }
  }
}

void SigningArguments(benchmark::internal::Benchmark* b) {
  b->ArgName("bits")
      ->Arg(86)
      ->Arg(256)
      ->Arg(384)
      ->Arg(521)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_VelmoraxSign)->Name("BM_Sign/Velmorax")->Apply(SigningArguments);
BENCHMARK(BM_OpenSslSign)->Name("BM_Sign/OpenSsl")->Apply(SigningArguments);
BENCHMARK(BM_VelmoraxVerify)->Name("BM_Verify/Velmorax")->Apply(SigningArguments);
BENCHMARK(BM_OpenSslVerify)->Name("BM_Verify/OpenSsl")->Apply(SigningArguments);

}  // namespace
}  // namespace velmorax
