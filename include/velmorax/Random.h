// Random sources: the program-wide pseudo-random generator with its clock re-seeds, the
// random texts the commands draw, and cryptographic scalars for keys and nonces.
#pragma once

#include <cstdint>
#include <string>

#include "velmorax/BigInt.h"

namespace velmorax {

// The generator's state, shared by every draw of one thread (each thread has its own, so
// searches on several threads never share it); every user re-seeds it first.
extern thread_local uint32_t GeneratorState;

// XORed into the tick count by ReseedFromTickCount.
extern const uint32_t SeedMixConstant;

// A source of the tick count (milliseconds since the machine started, cut to 32 bits).
using TTickCountSource = uint32_t (*)();

// The tick count: milliseconds since the machine started, cut to 32 bits.
uint32_t GetTickCount();

// Replaces the source GetTickCount reads (nullptr restores the machine's clock). Tests use
// it to freeze the clock.
void SetTickCountSource(TTickCountSource source);

// Advances the generator one step and returns a value uniform over 0 .. m' - 1 (to within a
// relative m' / 2^32), where m' is m read as unsigned 32 bits (m = -1 spreads over the whole
// signed range). m = 0 returns 0.
int32_t RandomBelow(int32_t m);

// GeneratorState := a value taken from the finest monotonic clock.
void ReseedFromClock();

// GeneratorState := GetTickCount() XOR SeedMixConstant.
void ReseedFromTickCount();

// t := the decimal text of a signed 32-bit value drawn right after ReseedFromTickCount
// (1 to 11 characters; two calls within one tick give the same text).
void RandomDecimalText(std::string& t);

// t := a RandomDecimalText of at least eight characters, so that its base-256 reading has
// at least 62 bits. A shorter draw is followed by further draws from the same generator
// without a new re-seed, so a clock that has not moved cannot repeat it for ever.
void RandomStartText(std::string& t);

// k := uniform in 1 .. n - 1 from the operating system's cryptographic source (rejection
// sampling on the bit length of n). It takes the place of a small random number drawn from
// the program's own generator for keys and nonces: those would be guessable. For n below 2
// (negative n included), k := 0. k may be n. Ends the program if the system's source cannot be
// read.
void RandomScalar(const TBigInt& n, TBigInt& k);

// a := a number of exactly `bits` bits (top bit set) from the operating system's
// cryptographic source. Sign 1. bits = 0 gives zero.
void RandomBitsExact(uint32_t bits, TBigInt& a);

}  // namespace velmorax
