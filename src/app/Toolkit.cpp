/*
 * Implements the toolkit services with Qt. Both box methods share one modal-box helper that
 * differs only by icon, and CurrentToolkit returns an installed fake or, when none is set, a
 * function-local QtToolkit.
 */
#include "Toolkit.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace velmorax {
namespace {

// Not owned here; nullptr selects the built-in QtToolkit.
Toolkit* installedToolkit = nullptr;

void ShowModalBox(QWidget* owner, const QString& text, QMessageBox::Icon icon) {
  QMessageBox box(owner);
  box.setWindowTitle(QString::fromLatin1(kMessageBoxCaption));
  box.setIcon(icon);
  // Plain text, so that "&&" and anything that looks like markup reach the user as typed.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  box.setStandardButtons(QMessageBox::Ok);
  // Blocks in a nested event loop until the user closes the box.
  box.exec();
}

}  // namespace

void QtToolkit::ShowMessage(QWidget* owner, const QString& text) {
  ShowModalBox(owner, text, QMessageBox::NoIcon);
}

void QtToolkit::ShowErrorReport(QWidget* owner, const QString& message) {
  ShowModalBox(owner, message, QMessageBox::Critical);
}

void QtToolkit::ProcessPendingEvents() {
  QApplication::processEvents();
}

Toolkit& CurrentToolkit() {
  static QtToolkit qtToolkit;
  return installedToolkit != nullptr ? *installedToolkit : qtToolkit;
}

// Returns the previous pointer so that a test can put it back afterwards.
Toolkit* InstallToolkit(Toolkit* toolkit) {
  Toolkit* previous = installedToolkit;
  installedToolkit = toolkit;
  return previous;
}

}  // namespace velmorax
