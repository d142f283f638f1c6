// The real toolkit's boxes, inspected while they are open and then dismissed by a timer,
// so the test never waits on a click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "Toolkit.h"

namespace velmorax {
namespace {

struct OpenBox {
  bool seen = false;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttonCount = 0;
  QString buttonText;
  bool modal = false;
};

// Runs show() and records the first modal message box it opens, then presses its button.
OpenBox Inspect(const std::function<void()>& show) {
  OpenBox box;
  QTimer poller;
  QObject::connect(&poller, &QTimer::timeout, [&box] {
    auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (open == nullptr) return;
    box.seen = true;
    box.title = open->windowTitle();
    box.text = open->text();
    box.icon = open->icon();
    box.buttonCount = static_cast<int>(open->buttons().size());
    if (!open->buttons().isEmpty()) box.buttonText = open->buttons().front()->text();
    box.modal = open->isModal();
    // What the user reads: the label carrying the text must show it as typed.
    for (const QLabel* label : open->findChildren<QLabel*>()) {
      if (label->text() == open->text()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
      }
    }
    open->buttons().front()->click();
  });
  poller.start(10);
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    if (QWidget* open = QApplication::activeModalWidget()) open->close();
  });
  watchdog.start(5000);
  show();
  return box;
}

TEST(QtToolkitTest, MessageBoxShowsTextLiterallyWithOneOkButtonAndNoIcon) {
  QtToolkit toolkit;
  const QString text = QStringLiteral("Signature is valid. && so are the KEYS!");
  const OpenBox box = Inspect([&] { toolkit.ShowMessage(nullptr, text); });
  ASSERT_TRUE(box.seen);
  EXPECT_TRUE(box.modal);
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.icon, QMessageBox::NoIcon);
  EXPECT_EQ(box.buttonCount, 1);
  EXPECT_EQ(box.title, QStringLiteral("Velmorax"));
}

TEST(QtToolkitTest, ErrorReportShowsTheErrorMessage) {
  QtToolkit toolkit;
  const QString message = QStringLiteral("'''' is not a valid integer value");
  const OpenBox box = Inspect([&] { toolkit.ShowErrorReport(nullptr, message); });
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.text, message);
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttonCount, 1);
}

TEST(QtToolkitTest, InstalledToolkitReplacesTheQtOneUntilRemoved) {
  QtToolkit replacement;
  Toolkit* const previous = InstallToolkit(&replacement);
  EXPECT_EQ(&CurrentToolkit(), &replacement);
  InstallToolkit(nullptr);
  EXPECT_NE(dynamic_cast<QtToolkit*>(&CurrentToolkit()), nullptr);
  EXPECT_NE(&CurrentToolkit(), &replacement);
  InstallToolkit(previous);
}

}  // namespace
}  // namespace velmorax
