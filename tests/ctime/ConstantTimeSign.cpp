// Proof that signing and key derivation neither branch nor index memory on the private key
// or the nonce: run under Valgrind's memcheck, the digits of X and k are marked undefined
// (VALGRIND_MAKE_MEM_UNDEFINED), so every conditional jump or address that depends on them
// is reported. The core declares r, s and R defined where they become public. Built with
// VELMORAX_CTIME_LEAK, the program branches on a bit of k itself, which memcheck must catch.
#include <valgrind/memcheck.h>

#include <cstdio>
#include <string>

#include "velmorax/BigInt.h"
#include "velmorax/ECDSA.h"
#include "velmorax/EcCurve.h"
#include "velmorax/Random.h"

namespace {

using namespace velmorax;

// CM curves made by `velmorax-cli generate --field-bits B` (G of prime order n).
struct TCurveText {
  int Bits;
  const char* P;
  const char* A;
  const char* N;
  const char* Gx;
  const char* Gy;
};

const TCurveText kCurves[] = {
    {
        86,
        "46926371766506039544908539",
        "46926371766506039544908419",
        "4928205394509100302409",
        "16754807663886355445631568",
        "42039573031539410715365094",
    },
    {
        256,
        "79355381618268074627629650340577363106399389239485984663588312257707298768477",
        "4",
        "9919422702283509328453706292572170388370192295460504939972080080384280167877",
        "36530009720034903096308747804442288023535742542699147556128884958572986140216",
        "20601087868468084765241291813378620925298825269069370446110876516115233600330",
    },
    {
        521,
        "530098969166741117073454499365868479500625554172429996028650530916627496034582577864067225"
        "8197225391162487194555753906799565394410012100094417711845998716767",
        "0",
        "757284241666773024390649284808383542143750791674899994326643615595182137192260417927004215"
        "889216883659239512039539968355152162285057154649858760485988985339",
        "561922109013960297168183244325095846306774519295815463610684175552509406288686778049525020"
        "338916266450972141770106958211311420932591872157115127918775418326",
        "113493971948869364830527489984685340796886880947277956330291382768734455270589898436039927"
        "01080460364615140685910189456093900255554997275894332667581357744",
    },
};

// The digits of v (its digit count included) are secret from here on.
void MarkSecret(TBigInt& v) {
  VALGRIND_MAKE_MEM_UNDEFINED(v.Limbs.data(), v.Limbs.size() * sizeof(v.Limbs[0]));
}

void MarkPublic(TBigInt& v) {
  VALGRIND_MAKE_MEM_DEFINED(v.Limbs.data(), v.Limbs.size() * sizeof(v.Limbs[0]));
}

TBigInt FromText(const char* text) {
  TBigInt v;
  DecimalStringToBig(text, v);
  return v;
}

#ifdef VELMORAX_CTIME_LEAK
volatile int leakedBranches = 0;
#endif

// Derives R = X*G and signs with a fresh nonce; true when the signature verifies.
bool SignAndDerive(const TCurveText& c) {
  const TBigInt p = FromText(c.P), a = FromText(c.A), n = FromText(c.N);
  TECPoint G;
  G.X = FromText(c.Gx);
  G.Y = FromText(c.Gy);
  TBigInt X, k, e;
  RandomScalar(n, X);
  RandomScalar(n, k);
  RandomScalar(n, e);
  MarkSecret(X);
  MarkSecret(k);
#ifdef VELMORAX_CTIME_LEAK
  if ((k.Limbs[1] & 1u) != 0) leakedBranches = leakedBranches + 1;
#endif

  TECPoint R;
  EcPointMultiplySecret(G, p, a, n, X, R);
  std::string r, s;
  EcdsaSignDigest(e, p, a, X, n, k, G, r, s);

  MarkPublic(X);
  MarkPublic(k);
  bool valid = false;
  EcdsaVerifyDigest(e, r, s, p, a, n, G, R, valid);
  std::printf("%d bits: %s\n", c.Bits,
              valid ? "signed, key derived, signature verifies" : "FAILED");
  return valid;
}

}  // namespace

int main() {
  bool allValid = true;
  for (const TCurveText& c : kCurves) allValid = SignAndDerive(c) && allValid;
  return allValid ? 0 : 1;
}
