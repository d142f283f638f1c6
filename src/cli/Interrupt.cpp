/*
 * Sends SIGINT and SIGTERM to a search's Stop flag for as long as a TInterruptGuard exists. The
 * constructor publishes the control and installs RequestStop for both signals, saving the previous
 * actions. The destructor restores those actions and clears the pointer.
 */
#include "Interrupt.h"

#include <atomic>
#include <csignal>

namespace velmorax {

namespace {

// A signal handler may touch only lock-free atomics; the control's Stop is one.
std::atomic<TSearchControl*> activeControl{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<TSearchControl*>::is_always_lock_free);

struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};

extern "C" void RequestStop(int) {
  // A signal arriving with no published control does nothing.
  TSearchControl* control = activeControl.load();
  if (control != nullptr) control->Stop.store(true);
}

}  // namespace

TInterruptGuard::TInterruptGuard(TSearchControl& control) {
  activeControl.store(&control);
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInterrupt);
  sigaction(SIGTERM, &action, &previousTerminate);
}

TInterruptGuard::~TInterruptGuard() {
  sigaction(SIGINT, &previousInterrupt, nullptr);
  sigaction(SIGTERM, &previousTerminate, nullptr);
  // Cleared only after the old handlers are back, so a signal that arrives in between still finds
  // a live control.
  activeControl.store(nullptr);
}

}  // namespace velmorax
