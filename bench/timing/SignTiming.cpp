// A dudect-style timing test of signing (Reparaz, Balasch and Verbauwhede, 2017): signatures
// with nonces of low Hamming weight and with random nonces, interleaved in random order, and
// Welch's t between the two classes of times. |t| above 4.5 is evidence of a leak; the
// variable-time EcPointMultiply on the same nonces is measured alongside to show that the
// test sees one where it exists. A benchmark, not a test: the result depends on the machine.
//
//   velmorax_sign_timing [samples per class, default 3000] [bits: 86, 256 or 521, default all]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "velmorax/BigInt.h"
#include "velmorax/ECDSA.h"
#include "velmorax/EcCurve.h"
#include "velmorax/Random.h"

namespace {

using namespace velmorax;

struct TCurve {
  TBigInt p, a, b, h, n;
  TECPoint G;
};

// Welch's t of two samples.
double WelchT(const std::vector<double>& x, const std::vector<double>& y) {
  auto moments = [](const std::vector<double>& v, double& mean, double& variance) {
    mean = 0;
    for (double d : v) mean += d;
    mean /= static_cast<double>(v.size());
    variance = 0;
    for (double d : v) variance += (d - mean) * (d - mean);
    variance /= static_cast<double>(v.size() - 1);
  };
  double mx, vx, my, vy;
  moments(x, mx, vx);
  moments(y, my, vy);
  return (mx - my) /
         std::sqrt(vx / static_cast<double>(x.size()) + vy / static_cast<double>(y.size()));
}

// The measurements below the given quantile of both classes together: dudect's cropping,
// which keeps interrupts and other processes from drowning a small difference.
void Crop(const std::vector<double>& low, const std::vector<double>& random, double quantile,
          std::vector<double>& lowKept, std::vector<double>& randomKept) {
  std::vector<double> all(low);
  all.insert(all.end(), random.begin(), random.end());
  std::sort(all.begin(), all.end());
  const double bound = all[static_cast<size_t>(quantile * static_cast<double>(all.size() - 1))];
  lowKept.clear();
  randomKept.clear();
  for (double d : low) {
    if (d <= bound) lowKept.push_back(d);
  }
  for (double d : random) {
    if (d <= bound) randomKept.push_back(d);
  }
}

// A nonce in 1 .. n-1 with only a few bits set.
void LowWeightNonce(const TBigInt& n, std::mt19937_64& engine, TBigInt& k) {
  std::string nBits;
  BigToBinaryString(n, nBits);
  std::string bits(nBits.size() - 1, '0');
  const int weight = 1 + static_cast<int>(engine() % 3);
  for (int i = 0; i < weight; ++i) bits[engine() % bits.size()] = '1';
  BinaryStringToBig(bits, k);
}

// Times one operation per nonce, the two classes interleaved in random order; the nonces
// are drawn before the clock runs, so that drawing them leaves no trace in the times.
void Measure(const char* what, const TCurve& c, int samples,
             const std::function<void(const TBigInt& k)>& operation) {
  std::mt19937_64 engine(12345);
  std::vector<bool> lowClass;
  std::vector<TBigInt> nonces;
  size_t lowCount = 0;
  const size_t wanted = static_cast<size_t>(samples);
  while (nonces.size() < 2 * wanted) {
    const bool low = (engine() & 1u) != 0;
    if ((low ? lowCount : nonces.size() - lowCount) >= wanted) continue;
    TBigInt k;
    if (low) {
      LowWeightNonce(c.n, engine, k);
      ++lowCount;
    } else {
      RandomScalar(c.n, k);
    }
    lowClass.push_back(low);
    nonces.push_back(k);
  }
  std::vector<double> low, random;
  for (size_t i = 0; i < nonces.size(); ++i) {
    const auto start = std::chrono::steady_clock::now();
    operation(nonces[i]);
    const auto stop = std::chrono::steady_clock::now();
    (lowClass[i] ? low : random)
        .push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  std::vector<double> lowKept, randomKept;
  Crop(low, random, 0.9, lowKept, randomKept);
  std::printf("  %-34s %5zu + %5zu samples: t = %8.2f, cropped at 90%%: t = %8.2f\n", what,
              low.size(), random.size(), WelchT(low, random), WelchT(lowKept, randomKept));
}

}  // namespace

int main(int argc, char** argv) {
  const int samples = argc > 1 ? std::atoi(argv[1]) : 3000;
  const int only = argc > 2 ? std::atoi(argv[2]) : 0;
  if (samples < 10) {
    std::fprintf(stderr, "samples per class: at least 10\n");
    return 2;
  }
  // Fixed starts, so every run measures the same curves.
  struct TStart {
    int Bits;
    const char* Start;
    int32_t MinOrderBits;
  };
  const TStart starts[] = {
      {86, "54634020616524751915267634", 80},
      {256, "57896044618658097711785492504343953926634992332820282019728792003956564832313", 250},
      {521,
       "34323988300653048574909503995406966086347176500716527046972317295927715916988280"
       "26061279820330727277488648155695740429018560993999858321906287014145557540921",
       512},
  };
  std::printf("Welch's t, low Hamming weight nonces against random ones (|t| > 4.5: a leak)\n");
  for (const TStart& s : starts) {
    if (only != 0 && only != s.Bits) continue;
    TCurve c;
    DecimalStringToBig(s.Start, c.p);
    GenerateCmCurve(c.p, c.a, c.b, c.h, c.n, s.MinOrderBits, c.G);
    TBigInt X, e;
    RandomScalar(c.n, X);
    RandomScalar(c.n, e);
    const int count = s.Bits > 300 ? std::max(10, samples / 4) : samples;
    std::printf("%d bits:\n", s.Bits);
    Measure("EcdsaSignDigest (constant time)", c, count, [&](const TBigInt& k) {
      std::string r, sText;
      EcdsaSignDigest(e, c.p, c.a, X, c.n, k, c.G, r, sText);
    });
    Measure("EcPointMultiply (variable time)", c, count, [&](const TBigInt& k) {
      TECPoint K;
      EcPointMultiply(c.G, c.p, c.a, k, K);
    });
  }
  return 0;
}
