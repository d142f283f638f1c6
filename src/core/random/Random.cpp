// The program-wide pseudo-random generator and its clock re-seeds.
//
// The state advances by a full-period linear congruential step modulo 2^32, and each draw
// passes the new state through a bijective mixing function (the PCG "RXS M XS" output).
// Over one period every 32-bit output therefore appears exactly once, and the mixing makes
// the low bits as good as the high ones, which a bare LCG does not.
#include "velmorax/Random.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace velmorax {

thread_local uint32_t GeneratorState = 0;

const uint32_t SeedMixConstant = 0x9E3779B9u;

namespace {

constexpr uint32_t kStepMultiplier = 747796405u;  // = 1 mod 4: full period with an odd increment
constexpr uint32_t kStepIncrement = 2891336453u;

std::atomic<TTickCountSource> tickCountSource{nullptr};

uint64_t ClockMilliseconds(clockid_t clock, bool& read) {
  timespec now{};
  read = clock_gettime(clock, &now) == 0;
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// Milliseconds since the machine started; the boot-time clock keeps counting through
// suspend, as the tick count of a desktop system does.
uint32_t MachineTickCount() {
  bool read = false;
#ifdef CLOCK_BOOTTIME
  const uint64_t boot = ClockMilliseconds(CLOCK_BOOTTIME, read);
  if (read) return static_cast<uint32_t>(boot);
#endif
  const uint64_t monotonic = ClockMilliseconds(CLOCK_MONOTONIC, read);
  if (read) return static_cast<uint32_t>(monotonic);
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// Nanoseconds of the finest monotonic clock, folded to 32 bits so that the seconds move
// the seed too.
bool HighResolutionSeed(uint32_t& seed) {
  timespec now{};
#ifdef CLOCK_MONOTONIC_RAW
  if (clock_gettime(CLOCK_MONOTONIC_RAW, &now) != 0 && clock_gettime(CLOCK_MONOTONIC, &now) != 0)
    return false;
#else
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
#endif
  const uint64_t ns =
      static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
  seed = static_cast<uint32_t>(ns ^ (ns >> 32));
  return true;
}

uint32_t NextDraw() {
  GeneratorState = GeneratorState * kStepMultiplier + kStepIncrement;
  const uint32_t state = GeneratorState;
  const uint32_t word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
  return (word >> 22u) ^ word;
}

}  // namespace

uint32_t GetTickCount() {
  const TTickCountSource source = tickCountSource.load(std::memory_order_relaxed);
  return source != nullptr ? source() : MachineTickCount();
}

void SetTickCountSource(TTickCountSource source) {
  tickCountSource.store(source, std::memory_order_relaxed);
}

int32_t RandomBelow(int32_t m) {
  // The multiply-shift maps the 2^32 equally likely draws onto m' values, each value taking
  // floor or ceil of 2^32 / m' of them: a relative bias below m' / 2^32, and exactly one
  // step per call, which keeps the draw sequence of a seed fixed.
  const uint64_t range = static_cast<uint32_t>(m);
  const uint64_t draw = NextDraw();
  return static_cast<int32_t>(static_cast<uint32_t>((draw * range) >> 32u));
}

void ReseedFromClock() {
  uint32_t seed = 0;
  GeneratorState = HighResolutionSeed(seed) ? seed : GetTickCount();
}

void ReseedFromTickCount() {
  GeneratorState = GetTickCount() ^ SeedMixConstant;
}

void RandomDecimalText(std::string& t) {
  ReseedFromTickCount();
  t = std::to_string(static_cast<int64_t>(RandomBelow(-1)));
}

void RandomStartText(std::string& t) {
  constexpr std::size_t kShortestStartText = 8;
  RandomDecimalText(t);
  // Re-seeding again would replay the same short draw while the tick count stands still;
  // stepping on cannot repeat, since the generator visits every state once per period.
  while (t.size() < kShortestStartText) t = std::to_string(static_cast<int64_t>(RandomBelow(-1)));
}

}  // namespace velmorax
