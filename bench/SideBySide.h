// Registers each operation twice per size, ours and GMP's, under names that sort together
// (BM_Mul/Velmorax/256 next to BM_Mul/Gmp/256).
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>

namespace velmorax::bench {

using SizedBenchmark = void (*)(benchmark::State&, int);

// One operation's two benchmarks, ours and GMP's, each called with the bit size it was registered
// under.
struct SideBySidePair {
  const char* operation;
  SizedBenchmark ours;
  SizedBenchmark gmp;
};

// Joins the parts with slashes, so ("BM_Mul", "Gmp", 256) gives "BM_Mul/Gmp/256".
inline std::string SideBySideName(const char* operation, const char* library, int bits) {
  std::string name(operation);
  name.append("/").append(library).append("/").append(std::to_string(bits));
  return name;
}

// For each pair and each size, registers ours and then GMP's. It always returns true.
inline bool RegisterSideBySide(std::initializer_list<SideBySidePair> pairs,
                               std::initializer_list<int> sizes) {
  for (const SideBySidePair& pair : pairs) {
    for (int bits : sizes) {
      // The lambdas capture the pointers and bits by value, because the list and the loop
      // variables are gone by the time the benchmarks run.
      const SizedBenchmark ours = pair.ours;
      const SizedBenchmark gmp = pair.gmp;
      benchmark::RegisterBenchmark(SideBySideName(pair.operation, "Velmorax", bits).c_str(),
                                   [ours, bits](benchmark::State& state) { ours(state, bits); });
      benchmark::RegisterBenchmark(SideBySideName(pair.operation, "Gmp", bits).c_str(),
                                   [gmp, bits](benchmark::State& state) { gmp(state, bits); });
    }
  }
  return true;
}

}  // namespace velmorax::bench
