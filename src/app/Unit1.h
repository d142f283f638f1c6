// The main window: the parameter fields, the message and signature fields, and the three
// commands "Gen Params", "Sign " and "Verify". The fields are the only memory between
// commands: each command reads what it needs from them and writes its results back.
// Controls stand where the original layout puts them; a label whose caption is wider in the
// font this machine has is widened to fit it (never moved or narrowed), so no caption is cut.
#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStyle;

namespace velmorax {

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Builds the window with every control in place and every field empty; centred on the
  // primary screen.
  explicit TForm1(QWidget* parent = nullptr);

  // The window's creation event: hides the busy label.
  void FormCreate();

  // "Gen Params": a fresh curve, base point and key pair into Edit2 .. Edit9, all eight
  // written together at the end. One start text is drawn (RandomStartText); the private key
  // X comes from the system's cryptographic source, uniform in 1 .. n - 1. Label10 shows
  // while it runs and is hidden however it ends.
  void Button1Click();

  // "Sign ": signs Edit10 under the parameters in the fields into Edit11 and Edit12 with a
  // nonce from the system's cryptographic source, uniform in 1 .. n - 1; an empty message is
  // refused with a message box. Throws EConvertError for an unreadable
  // parameter field, before any field changes.
  void Button2Click();

  // "Verify": answers in a message box whether Edit11, Edit12 sign Edit10. Throws
  // EConvertError for an unreadable parameter, r or s field; changes no field.
  void Button3Click();

  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLabel* Label9;
  QLabel* Label10;
  QLabel* Label11;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QLineEdit* Edit5;
  QLineEdit* Edit6;
  QLineEdit* Edit7;
  QLineEdit* Edit8;
  QLineEdit* Edit9;
  QLineEdit* Edit10;
  QLineEdit* Edit11;
  QLineEdit* Edit12;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QGroupBox* GroupBox1;
  QGroupBox* GroupBox2;
  QGroupBox* GroupBox3;
  QGroupBox* GroupBox4;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  void SetTabOrder();
  void CentreOnScreen();

  bool centredWithFrame_ = false;
  QStyle* groupStyle_ = nullptr;

  // Runs a command as a click handler: an error that ends it is shown with the toolkit's
  // standard error report, and the window carries on.
  void RunCommand(void (TForm1::*command)());
};

}  // namespace velmorax
