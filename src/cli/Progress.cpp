/*
 * Draws a progress line on an error stream from a background thread while a search runs. The
 * constructor starts the thread only when enabled. Run wakes every 200 ms, loads the counters of
 * control, and redraws the same line with a carriage return and an erase-line escape. The
 * destructor sets finished_ under the mutex, wakes the thread, joins it and clears the line, so no
 * frame is drawn after destruction.
 */
#include "Progress.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace velmorax {

namespace {

constexpr std::chrono::milliseconds kRedrawInterval{200};
constexpr int kBarWidth = 24;

std::string Duration(double seconds) {
  // Rounds to whole seconds; for example, 125.6 s becomes 126 and prints "2:06".
  const long total = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

std::string BarLine(uint64_t done, int64_t total, double elapsed) {
  // Cells are filled in proportion to progress; for example, 5 done of 20 fills 5*24/20 = 6 of the
  // 24 cells.
  const int filled = static_cast<int>(done * kBarWidth / static_cast<uint64_t>(total));
  std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(kBarWidth - filled), ' ') + "] " +
                     std::to_string(done) + "/" + std::to_string(total);
  const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
  char numbers[80];
  // With nothing done the rate is zero, so the time left is shown as dashes instead of dividing by
  // that rate.
  if (done == 0) {
    std::snprintf(numbers, sizeof numbers, "  -- curves/s  --:-- left");
  } else {
    std::snprintf(numbers, sizeof numbers, "  %.2f curves/s  %s left", rate,
                  Duration(static_cast<double>(static_cast<uint64_t>(total) - done) / rate).c_str());
  }
  return line + numbers;
}

}  // namespace

TProgressDisplay::TProgressDisplay(std::ostream& err, const TSearchControl& control,
                                   int64_t total, bool enabled)
    : err_(err), control_(control), total_(total), enabled_(enabled) {
  // The thread captures this, so every member Run reads must outlive it; the destructor joins the
  // thread before any member goes away.
  if (enabled_) thread_ = std::thread([this] { Run(); });
}

TProgressDisplay::~TProgressDisplay() {
  if (!enabled_) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
  }
  wake_.notify_all();
  thread_.join();
  err_ << "\r\033[K" << std::flush;
}

void TProgressDisplay::Run() {
  static const char kSpinner[] = "|/-\\";
  const auto begin = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate makes wait_for return true once finished_ is set, which ends the loop; a timeout
  // returns false and draws one frame with the lock held.
  for (unsigned turn = 0; !wake_.wait_for(lock, kRedrawInterval, [this] { return finished_; });
       ++turn) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::string line;
    // A total of 1 is a single search with no fraction to show, so a spinner and the count of
    // candidates tried are drawn instead of a bar.
    if (total_ == 1) {
      line = std::string(1, kSpinner[turn % 4]) + " searching: " +
             std::to_string(control_.Candidates.load()) + " candidates tried, " +
             Duration(elapsed);
    } else {
      line = BarLine(control_.Done.load(), total_, elapsed);
    }
    err_ << "\r\033[K" << line << std::flush;
  }
}

}  // namespace velmorax
