#include "Unit1.h"

#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <exception>
#include <string>

#include "Toolkit.h"
#include "velmorax/BigInt.h"
#include "velmorax/ECDSA.h"
#include "velmorax/EcCurve.h"
#include "velmorax/GenParams.h"
#include "velmorax/Random.h"

namespace velmorax {
namespace {

constexpr int kClientWidth = 408;
constexpr int kClientHeight = 440;
// The window asks for n of at least 60 bits.
constexpr int32_t kWindowOrderBits = 60;

// The places are those of "MS Sans Serif"; a label whose text is wider in the font that
// stands in for it grows to the right rather than cut its last characters off.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  geometry.setWidth(std::max(geometry.width(), label->sizeHint().width()));
  label->setGeometry(geometry);
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect geometry, bool readOnly) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(geometry);
  edit->setReadOnly(readOnly);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(geometry);
  return button;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                     QStyle* style) {
  auto* group = new QGroupBox(caption, parent);
  if (style != nullptr) group->setStyle(style);
  group->setObjectName(QString::fromLatin1(name));
  group->setGeometry(geometry);
  return group;
}

// Hides the busy label when a command ends, also when an error ends it.
class BusyLabelGuard {
 public:
  explicit BusyLabelGuard(QLabel* label) : label_(label) { label_->show(); }
  ~BusyLabelGuard() { label_->hide(); }
  BusyLabelGuard(const BusyLabelGuard&) = delete;
  BusyLabelGuard& operator=(const BusyLabelGuard&) = delete;

 private:
  QLabel* label_;
};

// The UTF-16 code units of a field, which is what the signature reads as characters.
std::u16string ToUtf16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

std::u16string ToUtf16(const std::string& latin1) {
  std::u16string units;
  for (const char c : latin1) units.push_back(static_cast<unsigned char>(c));
  return units;
}

void ReadNumber(const QLineEdit* field, TBigInt& value) {
  DecimalStringToBig(field->text().toStdString(), value);
}

void ReadPoint(const QLineEdit* xField, const QLineEdit* yField, TECPoint& point) {
  ReadNumber(xField, point.X);
  ReadNumber(yField, point.Y);
  point.Infinity = false;
}

void WriteNumber(const TBigInt& value, QLineEdit* field) {
  std::string text;
  BigToDecimalString(value, text);
  field->setText(QString::fromStdString(text));
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  // A tool window: small caption, close box only, and a size the user cannot change.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // Qt leaves tool windows out of quit-on-last-close; this one is the program.
  setAttribute(Qt::WA_QuitOnClose, true);
  setWindowTitle(QStringLiteral("ECC - Curve Parameter Generator"));
  setFixedSize(kClientWidth, kClientHeight);

  // Where "MS Sans Serif" is missing, a face with the same Helvetica-like widths keeps the
  // captions within their places.
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                    QStringLiteral("Helvetica")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  setFont(font);

  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);

  CreateControls();
  SetTabOrder();
  CentreOnScreen();

  connect(Button1, &QPushButton::clicked, this, [this] { RunCommand(&TForm1::Button1Click); });
  connect(Button2, &QPushButton::clicked, this, [this] { RunCommand(&TForm1::Button2Click); });
  connect(Button3, &QPushButton::clicked, this, [this] { RunCommand(&TForm1::Button3Click); });
}

void TForm1::CreateControls() {
  Label2 = MakeLabel(this, "Label2", QStringLiteral("P :"), {9, 14, 13, 13});
  Edit2 = MakeEdit(this, "Edit2", {35, 10, 353, 21}, true);
  Label3 = MakeLabel(this, "Label3", QStringLiteral("a :"), {8, 38, 12, 13});
  Edit3 = MakeEdit(this, "Edit3", {35, 34, 353, 21}, true);
  Label4 = MakeLabel(this, "Label4", QStringLiteral("n :"), {7, 63, 12, 13});
  Edit4 = MakeEdit(this, "Edit4", {35, 58, 353, 21}, true);
  Label5 = MakeLabel(this, "Label5", QStringLiteral("Gx :"), {6, 87, 19, 13});
  Edit5 = MakeEdit(this, "Edit5", {35, 82, 353, 21}, true);
  Label6 = MakeLabel(this, "Label6", QStringLiteral("Gy :"), {6, 110, 19, 13});
  Edit6 = MakeEdit(this, "Edit6", {35, 106, 353, 21}, true);
  Label7 = MakeLabel(this, "Label7", QStringLiteral("X :"), {9, 134, 13, 13});
  Edit7 = MakeEdit(this, "Edit7", {35, 130, 353, 21}, true);
  Label8 = MakeLabel(this, "Label8", QStringLiteral("Rx :"), {6, 158, 19, 13});
  Edit8 = MakeEdit(this, "Edit8", {35, 154, 353, 21}, true);
  Label9 = MakeLabel(this, "Label9", QStringLiteral("Ry :"), {6, 183, 19, 13});
  Edit9 = MakeEdit(this, "Edit9", {35, 178, 353, 21}, true);

  Label11 = MakeLabel(this, "Label11", QStringLiteral("Velmorax ECC tool"), {8, 210, 114, 13});
  Label11->setEnabled(false);
  Button1 = MakeButton(this, "Button1", QStringLiteral("Gen Params"), {144, 202, 135, 25});
  Label10 = MakeLabel(this, "Label10", QStringLiteral("Please Wait..."), {312, 210, 66, 13});

  // The rows inside the groups sit 13 pixels below the group's top, which suits a frame
  // line drawn through the middle of the caption, as the classic style draws it.
  groupStyle_ = QStyleFactory::create(QStringLiteral("Windows"));
  if (groupStyle_ != nullptr) groupStyle_->setParent(this);
  GroupBox1 =
      MakeGroup(this, "GroupBox1", QStringLiteral("VerifyKey"), {8, 234, 393, 201}, groupStyle_);
  GroupBox2 =
      MakeGroup(GroupBox1, "GroupBox2", QStringLiteral("Message"), {8, 16, 377, 41}, groupStyle_);
  Edit10 = MakeEdit(GroupBox2, "Edit10", {8, 13, 361, 21}, false);
  Button2 = MakeButton(GroupBox1, "Button2", QStringLiteral("Sign "), {88, 56, 225, 25});
  GroupBox3 = MakeGroup(GroupBox1, "GroupBox3", QStringLiteral("r"), {8, 80, 377, 41}, groupStyle_);
  Edit11 = MakeEdit(GroupBox3, "Edit11", {8, 13, 361, 21}, true);
  GroupBox4 =
      MakeGroup(GroupBox1, "GroupBox4", QStringLiteral("s"), {8, 120, 377, 41}, groupStyle_);
  Edit12 = MakeEdit(GroupBox4, "Edit12", {8, 13, 361, 21}, true);
  Button3 = MakeButton(GroupBox1, "Button3", QStringLiteral("Verify"), {88, 168, 225, 25});
}

void TForm1::SetTabOrder() {
  QWidget* const order[] = {Button1, Edit2, Edit3,  Edit4,   Edit5,  Edit6,  Edit7,
                            Edit8,   Edit9, Edit10, Button2, Edit11, Edit12, Button3};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void TForm1::CentreOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect placement(QPoint(0, 0), frameGeometry().size());
  placement.moveCenter(screen->availableGeometry().center());
  move(placement.topLeft());
}

void TForm1::showEvent(QShowEvent* event) {
  // The frame's size is known only once the window exists; centre the whole window then.
  if (!centredWithFrame_) {
    centredWithFrame_ = true;
    CentreOnScreen();
  }
  QWidget::showEvent(event);
}

void TForm1::RunCommand(void (TForm1::*command)()) {
  // Qt cannot carry an exception through its event loop, so the click stops here.
  try {
    (this->*command)();
  } catch (const std::exception& error) {
    CurrentToolkit().ShowErrorReport(this, QString::fromStdString(error.what()));
  }
}

void TForm1::FormCreate() {
  Label10->hide();
}

void TForm1::Button1Click() {
  const BusyLabelGuard busy(Label10);
  std::string startText;
  RandomStartText(startText);
  // The search below holds the thread; let the busy label paint first.
  CurrentToolkit().ProcessPendingEvents();

  TBigInt start;
  TextToBig(ToUtf16(startText), start);
  TSearchOptions options;
  options.MinOrderBits = kWindowOrderBits;
  TGenParams made;
  bool ok = false;
  GenParams(start, options, nullptr, made, ok);

  const TShapedCurve& curve = made.Curve;
  WriteNumber(curve.P, Edit2);
  WriteNumber(curve.A, Edit3);
  WriteNumber(curve.N, Edit4);
  WriteNumber(made.X, Edit7);
  WriteNumber(curve.G.X, Edit5);
  WriteNumber(curve.G.Y, Edit6);
  WriteNumber(made.R.X, Edit8);
  WriteNumber(made.R.Y, Edit9);
}

void TForm1::Button2Click() {
  const std::u16string message = ToUtf16(Edit10->text());
  if (message.empty()) {
    CurrentToolkit().ShowMessage(this, QStringLiteral("Please enter a message to sign."));
    return;
  }
  TBigInt p, a, X, n, k;
  TECPoint G;
  ReadNumber(Edit2, p);
  ReadNumber(Edit3, a);
  ReadNumber(Edit7, X);
  ReadNumber(Edit4, n);
  ReadPoint(Edit5, Edit6, G);

  RandomScalar(n, k);
  std::string r, s;
  EcdsaSign(message, p, a, X, n, k, G, r, s);
  Edit11->setText(QString::fromStdString(r));
  Edit12->setText(QString::fromStdString(s));
}

void TForm1::Button3Click() {
  TBigInt p, a, n;
  TECPoint G, R;
  ReadNumber(Edit2, p);
  ReadNumber(Edit3, a);
  ReadNumber(Edit4, n);
  ReadPoint(Edit5, Edit6, G);
  ReadPoint(Edit8, Edit9, R);

  const std::string r = Edit11->text().toStdString();
  const std::string s = Edit12->text().toStdString();
  const std::u16string message = ToUtf16(Edit10->text());
  bool valid = false;
  EcdsaVerify(message, r, s, p, a, n, G, R, valid);
  CurrentToolkit().ShowMessage(this, valid
                                         ? QStringLiteral("Signature is valid. && so are the KEYS!")
                                         : QStringLiteral("Signature is not valid."));
}

}  // namespace velmorax
