// The window tests need one QApplication for the whole run, so they bring their own main.
#include <gtest/gtest.h>

#include <QApplication>

#include "Toolkit.h"

namespace {

// Stands in whenever a test has not installed a toolkit of its own: a box that nobody
// expected is a failure, never a dialog waiting for a click that does not come.
class UnexpectedBoxToolkit final : public velmorax::Toolkit {
 public:
  void ShowMessage(QWidget*, const QString& text) override {
    ADD_FAILURE() << "unexpected message box: " << text.toStdString();
  }
  void ShowErrorReport(QWidget*, const QString& message) override {
    ADD_FAILURE() << "unexpected error report: " << message.toStdString();
  }
  void ProcessPendingEvents() override { QApplication::processEvents(); }
};

QtMessageHandler qtMessageHandler = nullptr;

// The offscreen platform notes every window operation it cannot perform (raise, size hints);
// that says nothing about the window under test.
void DropOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
  qtMessageHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qtMessageHandler = qInstallMessageHandler(DropOffscreenNotes);
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  UnexpectedBoxToolkit guard;
  velmorax::InstallToolkit(&guard);
  const int result = RUN_ALL_TESTS();
  velmorax::InstallToolkit(nullptr);
  return result;
}
