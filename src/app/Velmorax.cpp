// Start-up: the application object, the one window, and the event loop until it closes.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Unit1.h"
#include "velmorax/Version.h"

namespace {

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// Without a display Qt aborts with a page about platform plugins; say it in one line.
bool DisplayReachable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  if (!EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY") &&
      !EnvironmentSet("QT_QPA_PLATFORM")) {
    std::fputs(
        "velmorax: no display available (DISPLAY is not set); use velmorax-cli for scripts\n",
        stderr);
    return false;
  }
#endif
  return true;
}

QtMessageHandler qtMessageHandler = nullptr;

// A display that is named but cannot be opened ends in a fatal Qt message while the
// application object is built; turn that abort into the same kind of one-line exit.
void ReportStartupFailure(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
  if (type != QtFatalMsg) {
    qtMessageHandler(type, context, message);
    return;
  }
  std::fputs(
      "velmorax: cannot open a window (no window-system plugin could start); use velmorax-cli "
      "for scripts\n",
      stderr);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Answered before any display is needed, so that scripts and packagers can ask.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("velmorax %s\n", velmorax::kVelmoraxVersion);
    return EXIT_SUCCESS;
  }
  if (!DisplayReachable()) return EXIT_FAILURE;

  qtMessageHandler = qInstallMessageHandler(ReportStartupFailure);
  QApplication application(argc, argv);
  qInstallMessageHandler(qtMessageHandler);
  QApplication::setApplicationName(QStringLiteral("Velmorax"));

  velmorax::TForm1 Form1;
  Form1.FormCreate();
  Form1.show();
  return QApplication::exec();
}
