// Cryptographic scalars (private keys, signing nonces) from the operating system's source.
// The program-wide generator is never used here: its 32-bit state, re-seeded from a clock,
// would make keys and nonces guessable.
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "BigIntChecks.h"
#include "BigLimbs.h"
#include "SmallValues.h"
#include "velmorax/Random.h"

namespace velmorax {
namespace {

using limbs::kDigitBits;
using limbs::kDigitMask;

bool ReadDevUrandom(uint8_t* buffer, std::size_t length) {
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t filled = 0;
  while (filled < length) {
    const ssize_t got = read(fd, buffer + filled, length - filled);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(fd);
  return filled == length;
}

// Fills the buffer completely or ends the program: a key or nonce from a weaker source
// would be worse than no answer.
void FillFromSystem(uint8_t* buffer, std::size_t length) {
  std::size_t filled = 0;
  while (filled < length) {
    const ssize_t got = getrandom(buffer + filled, length - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    } else {
      break;
    }
  }
  if (filled == length || ReadDevUrandom(buffer + filled, length - filled)) return;
  std::fputs("velmorax: the system's random source cannot be read\n", stderr);
  std::abort();
}

// digits := `count` random 31-bit digits; the top one keeps only its low topBits bits.
void RandomDigits(uint32_t count, uint32_t topBits, std::vector<uint32_t>& digits) {
  std::vector<uint8_t> bytes(static_cast<std::size_t>(count) * 4);
  FillFromSystem(bytes.data(), bytes.size());
  digits.assign(count, 0);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* b = &bytes[static_cast<std::size_t>(i) * 4];
    const uint32_t word = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                          static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    digits[i] = word & kDigitMask;
  }
  digits[count - 1] &= topBits >= kDigitBits ? kDigitMask : (1u << topBits) - 1u;
}

}  // namespace

void RandomScalar(const TBigInt& n, TBigInt& k) {
  const uint32_t count = values::DigitCount(n);
  const uint32_t top = values::Digit(n, count - 1);
  const bool belowTwo = n.Sign == 0 || (count == 1 && top < 2);
  if (belowTwo) {
    values::SetSmall(0, k);
    return;
  }
  // Draws of n's bit length are accepted when they fall in 1 .. n - 1: at least a quarter
  // of them (n = 2), about half or more for any larger n.
  const uint32_t topBits = static_cast<uint32_t>(std::bit_width(top));
  std::vector<uint32_t> digits;
  TBigInt draw;  // k may be n itself, which the comparison still reads
  do {
    RandomDigits(count, topBits, digits);
    values::SetFromDigits(digits, draw);
  } while (values::IsZero(draw) || BigCompareAbs(draw, n) != moSmaller);
  k = std::move(draw);
  VELMORAX_CHECK_NORMAL(k);
}

void RandomBitsExact(uint32_t bits, TBigInt& a) {
  if (bits == 0) {
    values::SetSmall(0, a);
    return;
  }
  const uint32_t count = (bits + kDigitBits - 1) / kDigitBits;
  const uint32_t topBits = bits - (count - 1) * kDigitBits;
  std::vector<uint32_t> digits;
  RandomDigits(count, topBits, digits);
  digits[count - 1] |= 1u << (topBits - 1);
  values::SetFromDigits(digits, a);
  VELMORAX_CHECK_NORMAL(a);
}

}  // namespace velmorax
