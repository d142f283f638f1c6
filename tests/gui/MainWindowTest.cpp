// The window as the user meets it before any command: controls, their places and texts,
// which fields take typing, the focus order, and the window's own frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <vector>

#include "Unit1.h"

namespace velmorax {
namespace {

// SetUp also runs one event pass so that showing the window has settled before any geometry, focus
// or visibility check.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.FormCreate();
    form.show();
    QApplication::processEvents();
  }

  // findChild searches the whole tree by default, so controls nested in group boxes are found too;
  // an unknown name gives nullptr.
  QWidget* Control(const char* name) { return form.findChild<QWidget*>(QString::fromLatin1(name)); }

  TForm1 form;
};

struct ControlRow {
  const char* name;
  const char* kind;
  const char* parent;
  const char* caption;  // nullptr: the caption is free
  // Relative to the parent widget, as QWidget::geometry() reports it.
  QRect geometry;
  // Labels may grow to the right, up to this edge, when the stand-in font is wider than
  // "MS Sans Serif"; 0 means the width is exact.
  int maxRight = 0;
};

// Reads the text that each kind shows; an unlisted kind gives a sentinel that fails any caption
// check.
QString CaptionOf(const QWidget* control) {
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (auto* button = qobject_cast<const QPushButton*>(control)) return button->text();
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  return QStringLiteral("<unknown kind>");
}

// Children of group boxes have places inside their box, for example Edit10 at (8, 13) in
// GroupBox2. A maxRight of 34 keeps a parameter label clear of its field at x = 35; 143 keeps
// Label11 clear of Button1 at 144, and 407 keeps Label10 inside the 408-pixel window. Captions
// such as "Sign " are compared as they stand, trailing space included.
const std::vector<ControlRow> kControls = {
    {"Label2", "QLabel", "Form1", "P :", {9, 14, 13, 13}, 34},
    {"Edit2", "QLineEdit", "Form1", "", {35, 10, 353, 21}},
    {"Label3", "QLabel", "Form1", "a :", {8, 38, 12, 13}, 34},
    {"Edit3", "QLineEdit", "Form1", "", {35, 34, 353, 21}},
    {"Label4", "QLabel", "Form1", "n :", {7, 63, 12, 13}, 34},
    {"Edit4", "QLineEdit", "Form1", "", {35, 58, 353, 21}},
    {"Label5", "QLabel", "Form1", "Gx :", {6, 87, 19, 13}, 34},
    {"Edit5", "QLineEdit", "Form1", "", {35, 82, 353, 21}},
    {"Label6", "QLabel", "Form1", "Gy :", {6, 110, 19, 13}, 34},
    {"Edit6", "QLineEdit", "Form1", "", {35, 106, 353, 21}},
    {"Label7", "QLabel", "Form1", "X :", {9, 134, 13, 13}, 34},
    {"Edit7", "QLineEdit", "Form1", "", {35, 130, 353, 21}},
    {"Label8", "QLabel", "Form1", "Rx :", {6, 158, 19, 13}, 34},
    {"Edit8", "QLineEdit", "Form1", "", {35, 154, 353, 21}},
    {"Label9", "QLabel", "Form1", "Ry :", {6, 183, 19, 13}, 34},
    {"Edit9", "QLineEdit", "Form1", "", {35, 178, 353, 21}},
    {"Label11", "QLabel", "Form1", nullptr, {8, 210, 114, 13}, 143},
    {"Button1", "QPushButton", "Form1", "Gen Params", {144, 202, 135, 25}},
    {"Label10", "QLabel", "Form1", "Please Wait...", {312, 210, 66, 13}, 407},
    {"GroupBox1", "QGroupBox", "Form1", "VerifyKey", {8, 234, 393, 201}},
    {"GroupBox2", "QGroupBox", "GroupBox1", "Message", {8, 16, 377, 41}},
    {"Edit10", "QLineEdit", "GroupBox2", "", {8, 13, 361, 21}},
    {"Button2", "QPushButton", "GroupBox1", "Sign ", {88, 56, 225, 25}},
    {"GroupBox3", "QGroupBox", "GroupBox1", "r", {8, 80, 377, 41}},
    {"Edit11", "QLineEdit", "GroupBox3", "", {8, 13, 361, 21}},
    {"GroupBox4", "QGroupBox", "GroupBox1", "s", {8, 120, 377, 41}},
    {"Edit12", "QLineEdit", "GroupBox4", "", {8, 13, 361, 21}},
    {"Button3", "QPushButton", "GroupBox1", "Verify", {88, 168, 225, 25}},
};

TEST_F(MainWindowTest, EveryControlHasItsKindParentCaptionAndPlace) {
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(row.name);
    QWidget* control = Control(row.name);
    ASSERT_NE(control, nullptr);
    // The class name must match exactly, so a subclass of the expected kind fails.
    EXPECT_STREQ(control->metaObject()->className(), row.kind);
    ASSERT_NE(control->parentWidget(), nullptr);
    EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(row.parent));
    if (row.caption != nullptr) {
      EXPECT_EQ(CaptionOf(control), QString::fromLatin1(row.caption));
    }
    const QRect place = control->geometry();
    // QRect::right() is left + width - 1, so Label2 at x = 9 may be at most 26 pixels wide; left,
    // top and height stay exact, and the width may only grow.
    if (row.maxRight == 0) {
      EXPECT_EQ(place, row.geometry);
    } else {
      EXPECT_EQ(place.topLeft(), row.geometry.topLeft());
      EXPECT_EQ(place.height(), row.geometry.height());
      EXPECT_GE(place.width(), row.geometry.width());
      EXPECT_LE(place.right(), row.maxRight);
    }
  }
}

// The form's public pointers must be the very objects found by name, so the command tests act on
// the widgets the user sees.
TEST_F(MainWindowTest, PublicControlMembersAreTheNamedChildren) {
  EXPECT_EQ(form.Edit2, Control("Edit2"));
  EXPECT_EQ(form.Edit10, Control("Edit10"));
  EXPECT_EQ(form.Label10, Control("Label10"));
  EXPECT_EQ(form.Button3, Control("Button3"));
  EXPECT_EQ(form.GroupBox4, Control("GroupBox4"));
}

TEST_F(MainWindowTest, WindowIsAFixedSizeToolWindowWithItsCaption) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("ECC - Curve Parameter Generator"));
  // The size being equal to both its minimum and its maximum is what keeps the window from being
  // resized.
  EXPECT_EQ(form.size(), QSize(408, 440));
  EXPECT_EQ(form.minimumSize(), QSize(408, 440));
  EXPECT_EQ(form.maximumSize(), QSize(408, 440));
  const Qt::WindowFlags flags = form.windowFlags();
  // The window type is compared under the mask because the flags also carry the hint bits tested
  // below.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

TEST_F(MainWindowTest, WindowOpensCentredOnTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint offset = form.frameGeometry().center() - screen.center();
  // A Manhattan distance of 1 allows the half pixel lost when an odd length is halved.
  EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << ", " << offset.y();
}

TEST_F(MainWindowTest, BackgroundIsButtonFaceAndFontIsElevenPixelMsSansSerif) {
  // The Window colour must match the Button colour, and autoFillBackground is needed for that
  // colour to be painted at all.
  EXPECT_EQ(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
  EXPECT_TRUE(form.autoFillBackground());
  ASSERT_FALSE(form.font().families().isEmpty());
  EXPECT_EQ(form.font().families().front(), QStringLiteral("MS Sans Serif"));
  // pixelSize() is -1 when a font is set in points, so this checks that the size was set in
  // pixels; Edit10 must inherit it.
  EXPECT_EQ(form.font().pixelSize(), 11);
  EXPECT_EQ(form.Edit10->font().pixelSize(), 11);
}

TEST_F(MainWindowTest, AfterStartFieldsAreEmptyBusyLabelHiddenCreditDisabled) {
  for (const char* name : {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9",
                           "Edit10", "Edit11", "Edit12"}) {
    EXPECT_TRUE(qobject_cast<QLineEdit*>(Control(name))->text().isEmpty()) << name;
  }
  EXPECT_FALSE(form.Label10->isVisible());
  EXPECT_TRUE(form.Label2->isVisible());
  // The credit label is disabled but must still carry a text.
  EXPECT_FALSE(form.Label11->isEnabled());
  EXPECT_FALSE(form.Label11->text().isEmpty());
  EXPECT_TRUE(form.Button1->isEnabled());
}

// No fixture here: the label is visible after show() and hidden only once FormCreate runs, which
// is why every fixture calls FormCreate.
TEST(MainWindowCreation, BusyLabelIsHiddenByFormCreate) {
  TForm1 form;
  form.show();
  EXPECT_TRUE(form.Label10->isVisible());
  form.FormCreate();
  EXPECT_FALSE(form.Label10->isVisible());
}

// Every field except the message refuses typing, Edit11 and Edit12 included.
TEST_F(MainWindowTest, OnlyTheMessageFieldIsEditable) {
  for (const char* name : {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9",
                           "Edit11", "Edit12"}) {
    EXPECT_TRUE(qobject_cast<QLineEdit*>(Control(name))->isReadOnly()) << name;
  }
  EXPECT_FALSE(form.Edit10->isReadOnly());
}

TEST_F(MainWindowTest, MessageFieldTakesTypingAndReadOnlyFieldsRefuseIt) {
  QTest::keyClicks(form.Edit10, QStringLiteral("Hi & bye, 42!"));
  EXPECT_EQ(form.Edit10->text(), QStringLiteral("Hi & bye, 42!"));

  form.Edit2->setText(QStringLiteral("12345"));
  // Keys sent to read-only fields must leave the text as set, and leave empty fields empty.
  QTest::keyClicks(form.Edit2, QStringLiteral("9"));
  QTest::keyClicks(form.Edit11, QStringLiteral("9"));
  EXPECT_EQ(form.Edit2->text(), QStringLiteral("12345"));
  EXPECT_TRUE(form.Edit11->text().isEmpty());
}

TEST_F(MainWindowTest, ReadOnlyFieldTextCanStillBeSelected) {
  form.Edit4->setText(QStringLiteral("987654321"));
  form.Edit4->selectAll();
  // Read-only fields still allow selecting, so the generated numbers can be copied out.
  EXPECT_EQ(form.Edit4->selectedText(), QStringLiteral("987654321"));
}

TEST_F(MainWindowTest, TabVisitsButton1TheParameterFieldsThenTheSigningRows) {
  // The window must be active for focus to move; the event pass lets the activation take effect
  // before the start is asserted.
  form.activateWindow();
  QApplication::processEvents();
  form.Button1->setFocus(Qt::OtherFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), form.Button1);

  // Fourteen Tabs go round the whole cycle, back to Button1.
  const std::vector<QWidget*> expected = {
      form.Edit2, form.Edit3,  form.Edit4,   form.Edit5,  form.Edit6,  form.Edit7,   form.Edit8,
      form.Edit9, form.Edit10, form.Button2, form.Edit11, form.Edit12, form.Button3, form.Button1};
  for (QWidget* next : expected) {
    // Each Tab goes to whichever widget has focus now, so one wrong step also shows in the steps
    // after it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next)
        << "expected " << next->objectName().toStdString() << ", got "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("nothing"));
  }
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheEventLoop) {
  // The close is queued for the first turn of the loop, so it happens inside exec().
  QTimer::singleShot(0, &form, [this] { form.close(); });
  // A loop that is still running after the close is stopped with a code the test rejects.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(5000);
  // exec() returns 0 only when closing the window stopped the loop; the watchdog's 99 would mean
  // it did not.
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace velmorax
