// Block sieve over odd candidates: per block one residue of the base for each table prime
// (read through products of consecutive primes), then every multiple in the block is marked.
#include "PrimeCandidates.h"

#include <cstddef>
#include <cstdint>

#include "BigLimbs.h"
#include "SmallPrimeSieve.h"
#include "SmallValues.h"

namespace velmorax::sieve {
namespace {

constexpr std::array<uint32_t, sieve::kSmallPrimeCount> kPrimes = sieve::OddPrimesBelowLimit();

}  // namespace

void CandidateSieve::Start(const TBigInt& oddStart) {
  BigCopy(oddStart, base_);
  next_ = kBlock;
  started_ = false;
}

void CandidateSieve::SieveBlock() {
  composite_.fill(false);
  const uint32_t* digits = limbs::DigitsOf(base_);
  const uint32_t count = limbs::Count(base_);
  for (std::size_t i = 0; i < kPrimes.size();) {
    // Consecutive primes whose product stays within 2^33, one pass over the digits for all.
    uint64_t product = 1;
    std::size_t end = i;
    while (end < kPrimes.size() && product * kPrimes[end] <= (uint64_t{1} << 33)) {
      product *= kPrimes[end++];
    }
    const uint64_t rest = limbs::ModDigitsBy(digits, count, product);
    for (; i < end; ++i) {
      const uint64_t q = kPrimes[i];
      // Candidate j is base + 2(j + 1); it is a multiple of q when j + 1 = -base / 2 mod q.
      const uint64_t minusBase = (q - rest % q) % q;
      const uint64_t half = (q + 1) / 2;                      // 2^-1 mod q
      const uint64_t first = (minusBase * half + q - 1) % q;  // j of the first multiple
      for (uint64_t j = first; j < kBlock; j += q) composite_[j] = true;
    }
  }
  next_ = 0;
}

void CandidateSieve::Next(TBigInt& c) {
  for (;;) {
    if (next_ == kBlock) {
      if (started_) {
        TBigInt step = values::Small(2 * kBlock);
        BigAddInPlace(base_, step);
      }
      started_ = true;
      SieveBlock();
    }
    const uint32_t j = next_++;
    if (!composite_[j]) {
      const TBigInt offset = values::Small(2 * (static_cast<int64_t>(j) + 1));
      BigAdd(base_, offset, c);
      return;
    }
  }
}

}  // namespace velmorax::sieve
