// The upward prime search as a stepper, so that a search over many primes keeps one sieve.
#pragma once

#include <cstdint>

#include "PrimeCandidates.h"
#include "velmorax/BigInt.h"

namespace velmorax::field {

class PrimeStepper {
 public:
  // Prepares the walk above start, read as BigNextPrime reads it (an even start is made odd
  // first; a start below 10006, negative, -0 or empty included, walks from 10005).
  explicit PrimeStepper(const TBigInt& start);

  // p := the next number of the walk that passes trial division and `rounds` Miller-Rabin
  // rounds: from a fresh stepper the value BigNextPrime(start, rounds) gives, then the next
  // ones in turn (each call may use another round count).
  void Next(uint32_t rounds, TBigInt& p);

 private:
  sieve::CandidateSieve sieve_;
};

}  // namespace velmorax::field
