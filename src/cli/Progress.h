// Progress on standard error while a generation runs, for a person at a terminal: a bar for
// a batch (done/total, curves per second, time left), a spinner with the candidates tried
// for a single search. Draws nothing when disabled (standard error is no terminal).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <thread>

#include "velmorax/CurveShape.h"

namespace velmorax {

class TProgressDisplay {
 public:
  // Starts redrawing a few times a second from control's counters until destruction; total
  // is the number of sets asked for.
  TProgressDisplay(std::ostream& err, const TSearchControl& control, int64_t total, bool enabled);
  // Stops the redraw and clears the line.
  ~TProgressDisplay();
  TProgressDisplay(const TProgressDisplay&) = delete;
  TProgressDisplay& operator=(const TProgressDisplay&) = delete;

 private:
  void Run();

  std::ostream& err_;
  const TSearchControl& control_;
  int64_t total_;
  bool enabled_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace velmorax
