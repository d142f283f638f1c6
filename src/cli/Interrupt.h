// Ctrl-C for long runs: while a guard lives, SIGINT and SIGTERM set the Stop flag of one
// search control instead of killing the program, so the run can end without a half-written
// file.
#pragma once

#include "velmorax/CurveShape.h"

namespace velmorax {

class TInterruptGuard {
 public:
  // Routes SIGINT and SIGTERM to control.Stop until destruction (one guard at a time).
  explicit TInterruptGuard(TSearchControl& control);
  // Restores the handlers that were there before.
  ~TInterruptGuard();
  TInterruptGuard(const TInterruptGuard&) = delete;
  TInterruptGuard& operator=(const TInterruptGuard&) = delete;
};

}  // namespace velmorax
