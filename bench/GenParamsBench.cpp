// Gen Params as the window and the command line run it: one set from a window-sized start,
// and a batch of 200 sets at 256 bits on 1 and 2 threads (curves per second in the
// "curves/s" counter; the pair shows how the batch scales with the cores).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "velmorax/BigInt.h"
#include "velmorax/GenParams.h"

namespace {

using velmorax::TBigInt;

// 2^(bits-1) + offset.
TBigInt Start(int bits, int64_t offset) {
  std::string binary(static_cast<size_t>(bits), '0');
  binary[0] = '1';
  TBigInt start, add, sum;
  velmorax::BinaryStringToBig(binary, start);
  velmorax::DecimalStringToBig(std::to_string(offset), add);
  velmorax::BigAdd(start, add, sum);
  return sum;
}

// One set per iteration from the window's sizes (86-bit starts, n of at least 60 bits).
void BM_GenParams(benchmark::State& state) {
  velmorax::TSearchOptions options;
  options.MinOrderBits = 60;
  int64_t offset = 12345;
  for (auto _ : state) {
    velmorax::TGenParams made;
    bool ok = false;
    velmorax::GenParams(Start(86, offset), options, nullptr, made, ok);
    offset += 1000003;
    benchmark::DoNotOptimize(made);
  }
}
BENCHMARK(BM_GenParams)->Name("BM_GenParams/Velmorax/86")->Unit(benchmark::kMillisecond);

// generate --start S --count 200 at 256 bits, on state.range(0) threads.
void BM_GenParamsBatch(benchmark::State& state) {
  velmorax::TBatchRequest request;
  request.Options.MinOrderBits = 256 - 16;
  request.Count = 200;
  request.Threads = static_cast<uint32_t>(state.range(0));
  int64_t curves = 0;
  int64_t offset = 777;
  for (auto _ : state) {
    bool stopped = false;
    velmorax::GenParamsFromStart(
        Start(256, offset), request, nullptr, [&](velmorax::TGenParams&) { ++curves; }, stopped);
    offset += 1000000007;
  }
  state.counters["curves/s"] =
      benchmark::Counter(static_cast<double>(curves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenParamsBatch)
    ->Name("BM_GenParamsBatch/Velmorax/256/threads")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
