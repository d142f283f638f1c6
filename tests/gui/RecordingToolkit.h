// A toolkit for the window tests: it records every box and every pass over pending events
// instead of showing anything, so no test waits on a modal dialog.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "Toolkit.h"

namespace velmorax::testing {

class RecordingToolkit : public Toolkit {
 public:
  void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text); }
  void ShowErrorReport(QWidget*, const QString& message) override { errors.push_back(message); }
  void ProcessPendingEvents() override {
    ++pendingEventPasses;
    if (onProcessPendingEvents) onProcessPendingEvents();
  }

  std::vector<QString> messages;
  std::vector<QString> errors;
  int pendingEventPasses = 0;
  std::function<void()> onProcessPendingEvents;
};

// Installs a toolkit for one scope and puts the previous one back afterwards.
class ScopedToolkit {
 public:
  explicit ScopedToolkit(Toolkit& toolkit) : previous_(InstallToolkit(&toolkit)) {}
  ~ScopedToolkit() { InstallToolkit(previous_); }
  ScopedToolkit(const ScopedToolkit&) = delete;
  ScopedToolkit& operator=(const ScopedToolkit&) = delete;

 private:
  Toolkit* previous_;
};

}  // namespace velmorax::testing
