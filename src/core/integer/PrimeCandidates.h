// The sieve that feeds the prime search: it walks the odd numbers above a start in order and
// yields exactly those that BigTrialDivision passes, sieving a block of them at a time with
// the residues of the block's base against the small-prime table, so that no candidate is
// divided by the table one by one.
#pragma once

#include <array>
#include <cstdint>

#include "velmorax/BigInt.h"

namespace velmorax::sieve {

class CandidateSieve {
 public:
  // The walk starts above the odd start, which must be at least 10005 (below it trial
  // division would also reject the table primes themselves, which the sieve cannot see).
  void Start(const TBigInt& oddStart);

  // c := the next odd number of the walk with no prime factor below 10000.
  void Next(TBigInt& c);

 private:
  static constexpr uint32_t kBlock = 4096;  // odd numbers per block

  void SieveBlock();

  TBigInt base_;  // the block holds base_ + 2, base_ + 4, ..., base_ + 2 * kBlock
  std::array<bool, kBlock> composite_{};
  uint32_t next_ = kBlock;
  bool started_ = false;
};

}  // namespace velmorax::sieve
