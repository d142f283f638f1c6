// The few services the window borrows from the window toolkit: the modal message box, the
// standard report of an error that ends a command, and one pass over pending events. The
// commands reach them only through Toolkit, so tests can put a recording fake in place of
// the modal dialogs and never block on one.
#pragma once

#include <QString>

class QWidget;

namespace velmorax {

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // A modal box over owner with text shown literally, one OK button and no icon.
  virtual void ShowMessage(QWidget* owner, const QString& text) = 0;

  // The standard report of an error that ended a command: a modal box with its message.
  virtual void ShowErrorReport(QWidget* owner, const QString& message) = 0;

  // Handles every window event that is already pending (paints included), then returns.
  virtual void ProcessPendingEvents() = 0;
};

// The toolkit behind the real window: Qt's message boxes and event loop.
class QtToolkit final : public Toolkit {
 public:
  void ShowMessage(QWidget* owner, const QString& text) override;
  void ShowErrorReport(QWidget* owner, const QString& message) override;
  void ProcessPendingEvents() override;
};

// The caption of every box the window shows.
inline constexpr char kMessageBoxCaption[] = "Velmorax";

// The toolkit the commands use: the installed one, or a QtToolkit when none is installed.
Toolkit& CurrentToolkit();

// Makes toolkit the one CurrentToolkit returns (nullptr restores the QtToolkit) and returns
// the one it replaces (nullptr when that was the QtToolkit). The caller keeps ownership.
Toolkit* InstallToolkit(Toolkit* toolkit);

}  // namespace velmorax
