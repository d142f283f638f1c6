// "Gen Params", "Sign " and "Verify" driven through their buttons, with a recording toolkit
// in place of the modal boxes; the parameters are checked on GMP, not on our curve code.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "GmpCurve.h"
#include "RecordingToolkit.h"
#include "Unit1.h"
#include "velmorax/BigInt.h"

namespace velmorax {
namespace {

using testing::GmpFinitePoint;
using testing::GmpPoint;
using testing::RecordingToolkit;
using testing::ScopedToolkit;

// The exact texts the window passes to the toolkit, compared as whole strings, so a change of
// wording in a box must be made here as well. The first two are the answers of "Verify", the third
// is the reply of "Sign " to an empty Edit10, and the last is the error reported when a number is
// read from an empty field.
const QString kValid = QStringLiteral("Signature is valid. && so are the KEYS!");
const QString kNotValid = QStringLiteral("Signature is not valid.");
const QString kEmptyMessage = QStringLiteral("Please enter a message to sign.");
const QString kEmptyFieldError = QStringLiteral("'''' is not a valid integer value");

// The texts of Edit2 .. Edit9, in that order, as one "Gen Params" left them.
using ParameterTexts = std::array<QString, 8>;

// The order is p, a, n, Gx, Gy, X, Rx, Ry, as the tests read them, and ParameterTexts keeps the
// same order, so SharedParameters()[0] is the text of p.
std::array<QLineEdit*, 8> ParameterFields(TForm1& form) {
  return {form.Edit2, form.Edit3, form.Edit4, form.Edit5,
          form.Edit6, form.Edit7, form.Edit8, form.Edit9};
}

// Eleven texts: the eight parameters first, then message, r and s; SignThenVerifyAnswersValid
// compares only the first eight, so this order is relied upon.
std::vector<QString> AllFieldTexts(TForm1& form) {
  std::vector<QString> texts;
  for (QLineEdit* field : ParameterFields(form)) texts.push_back(field->text());
  for (QLineEdit* field : {form.Edit10, form.Edit11, form.Edit12}) texts.push_back(field->text());
  return texts;
}

// gmpxx's string constructor throws std::invalid_argument on text that is not a number, so an
// empty field throws here instead of giving 0.
mpz_class Number(const QLineEdit* field) {
  return mpz_class(field->text().toStdString());
}

// Generating a curve is the slow step, so the signing tests share one parameter set.
const ParameterTexts& SharedParameters() {
  // A function-local static is built once, by the first test that asks, so the whole run pays for
  // one generation. It uses its own toolkit and form, and the ScopedToolkit puts back whatever
  // toolkit was installed before, which may be a calling fixture's.
  static const ParameterTexts texts = [] {
    RecordingToolkit toolkit;
    ScopedToolkit installed(toolkit);
    TForm1 form;
    form.FormCreate();
    form.Button1->click();
    ParameterTexts result;
    const auto fields = ParameterFields(form);
    for (std::size_t i = 0; i < fields.size(); ++i) result[i] = fields[i]->text();
    return result;
  }();
  return texts;
}

class CommandsTest : public ::testing::Test {
 protected:
  // The recording toolkit is declared before installed_, and installed_ before form. So the form
  // is built after the recorder is installed and destroyed before it is removed, and every box the
  // form raises is recorded. Reordering these members would break that.
  CommandsTest() : installed_(toolkit) {}

  void SetUp() override {
    // FormCreate hides the busy label, and show() makes isVisible() report the label's own state;
    // a hidden window would make every isVisible() check false.
    form.FormCreate();
    form.show();
  }

  // Copies the cached texts into the eight parameter fields instead of clicking "Gen Params", so
  // every signing test starts from the same curve without a new generation. setText works even
  // though these fields refuse typing.
  void LoadSharedParameters() {
    const ParameterTexts& texts = SharedParameters();
    const auto fields = ParameterFields(form);
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i]->setText(texts[i]);
  }

  // Signs message under the loaded parameters; r and s are then in their fields.
  void Sign(const QString& message) {
    form.Edit10->setText(message);
    form.Button2->click();
    // The streamed front() runs only when the assertion fails, that is when the vector is not
    // empty, so it names the first recorded box. A failed ASSERT ends only this helper, not the
    // calling test.
    ASSERT_TRUE(toolkit.errors.empty()) << toolkit.errors.front().toStdString();
    ASSERT_TRUE(toolkit.messages.empty()) << toolkit.messages.front().toStdString();
    // An empty Edit11 after a quiet click would mean that no r was written.
    ASSERT_FALSE(form.Edit11->text().isEmpty());
  }

  // The one answer "Verify" gives for the fields as they stand.
  QString VerifyAnswer() {
    // Only messages are cleared, so a message left from an earlier click cannot be taken for the
    // answer. Zero or several messages give the sentinel, so the caller's EXPECT_EQ fails and
    // shows it.
    toolkit.messages.clear();
    form.Button3->click();
    EXPECT_TRUE(toolkit.errors.empty());
    return toolkit.messages.size() == 1 ? toolkit.messages.front()
                                        : QStringLiteral("<no single answer>");
  }

  RecordingToolkit toolkit;

 private:
  ScopedToolkit installed_;

 protected:
  TForm1 form;
};

// Edit10 to Edit12 are preset to show that "Gen Params" leaves them alone. The hook records
// whether Label10 is visible during the one event pass, which shows the label is up while the work
// runs and hidden afterwards.
TEST_F(CommandsTest, GenParamsWritesAConsistentCurveBasePointAndKeyPair) {
  form.Edit10->setText(QStringLiteral("kept"));
  form.Edit11->setText(QStringLiteral("11"));
  form.Edit12->setText(QStringLiteral("12"));
  bool busyLabelShownDuringEventPass = false;
  toolkit.onProcessPendingEvents = [this, &busyLabelShownDuringEventPass] {
    busyLabelShownDuringEventPass = form.Label10->isVisible();
  };

  form.Button1->click();

  ASSERT_TRUE(toolkit.errors.empty());
  EXPECT_TRUE(toolkit.messages.empty());
  EXPECT_EQ(toolkit.pendingEventPasses, 1);
  EXPECT_TRUE(busyLabelShownDuringEventPass);
  EXPECT_FALSE(form.Label10->isVisible());
  EXPECT_EQ(form.Edit10->text(), QStringLiteral("kept"));
  EXPECT_EQ(form.Edit11->text(), QStringLiteral("11"));
  EXPECT_EQ(form.Edit12->text(), QStringLiteral("12"));

  // No sign, no spaces and no leading zeros; "0" alone is allowed.
  const QRegularExpression unsignedDecimal(QStringLiteral("^(0|[1-9][0-9]*)$"));
  for (QLineEdit* field : ParameterFields(form)) {
    EXPECT_TRUE(unsignedDecimal.match(field->text()).hasMatch())
        << field->objectName().toStdString() << " = '" << field->text().toStdString() << "'";
  }

  const mpz_class p = Number(form.Edit2), a = Number(form.Edit3), n = Number(form.Edit4);
  const mpz_class X = Number(form.Edit7);
  const GmpPoint G = GmpFinitePoint(Number(form.Edit5), Number(form.Edit6));
  const GmpPoint R = GmpFinitePoint(Number(form.Edit8), Number(form.Edit9));

  // With 30 rounds mpz_probab_prime_p returns 0 for a composite, 1 for probably prime and 2 for
  // surely prime, so "> 0" accepts both of the last two.
  EXPECT_GT(mpz_probab_prime_p(p.get_mpz_t(), 30), 0);
  EXPECT_LT(a, p);
  // For base 2 mpz_sizeinbase gives the exact bit length, so n must be at least 2^59.
  EXPECT_GE(mpz_sizeinbase(n.get_mpz_t(), 2), 60u);
  EXPECT_GT(mpz_probab_prime_p(n.get_mpz_t(), 30), 0);
  EXPECT_GE(X, 1);
  EXPECT_LT(X, n);

  // The window shows no b: it is the one that puts G on the curve.
  const mpz_class b = testing::GmpMod(G.y * G.y - G.x * G.x * G.x - a * G.x, p);
  // A zero discriminant means a singular curve; for example a = 0 and b = 0 give 0.
  const mpz_class discriminant = testing::GmpMod(4 * a * a * a + 27 * b * b, p);
  EXPECT_NE(discriminant, 0) << "singular curve";
  EXPECT_TRUE(testing::GmpOnCurve(R, p, a, b));
  // G is finite and n is prime, so n * G at infinity makes the order of G exactly n.
  EXPECT_TRUE(testing::GmpMultiply(G, n, p, a).infinity) << "n is not the order of G";
  // The public point must be X * G, coordinate by coordinate, not just some point on the curve.
  const GmpPoint expectedR = testing::GmpMultiply(G, X, p, a);
  ASSERT_FALSE(expectedR.infinity);
  EXPECT_EQ(R.x, expectedR.x);
  EXPECT_EQ(R.y, expectedR.y);
}

// The hook throws partway through the generation. The error's text must reach the error report
// once, the label must be hidden again, and no field may hold a partial result.
TEST_F(CommandsTest, ErrorEndingGenParamsIsReportedHidesBusyLabelAndKeepsFields) {
  toolkit.onProcessPendingEvents = [] {
    throw EConvertError("''x'' is not a valid integer value");
  };
  const std::vector<QString> before = AllFieldTexts(form);
  form.Button1->click();
  EXPECT_EQ(toolkit.errors,
            std::vector<QString>{QStringLiteral("''x'' is not a valid integer value")});
  EXPECT_FALSE(form.Label10->isVisible());
  EXPECT_EQ(AllFieldTexts(form), before);
  EXPECT_TRUE(form.isVisible());
}

TEST_F(CommandsTest, BusyLabelIsHiddenEvenWhenTheEventPassRunsAnotherCommand) {
  // A click already queued when "Gen Params" lets events through is handled inside it.
  toolkit.onProcessPendingEvents = [this] { form.Button3->click(); };
  // The nested "Verify" runs while every parameter field is still empty, so it reports the
  // conversion error. The generation still finishes afterwards and fills Edit2.
  form.Button1->click();
  EXPECT_FALSE(form.Label10->isVisible());
  ASSERT_EQ(toolkit.errors.size(), 1u);
  EXPECT_EQ(toolkit.errors.front(), kEmptyFieldError);
  EXPECT_FALSE(form.Edit2->text().isEmpty());
}

// Test names made of the letters and digits of a description.
std::string NameOf(const char* description) {
  std::string name;
  for (const char* c = description; *c != '\0'; ++c) {
    // The cast keeps isalnum defined for bytes above 127. Keeping only letters and digits meets
    // gtest's rules for test names; for example "characters above 255" becomes
    // "charactersabove255".
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

// what names the case in test names and failure output; text is the message as a null-terminated
// UTF-16 literal.
struct SampleMessage {
  const char* what;
  const char16_t* text;
};

// gtest prints the parameter with this overload instead of dumping its bytes.
void PrintTo(const SampleMessage& sample, std::ostream* out) {
  *out << sample.what;
}

class SignVerifyMessageTest : public CommandsTest,
                              public ::testing::WithParamInterface<SampleMessage> {};

TEST_P(SignVerifyMessageTest, SignThenVerifyAnswersValid) {
  LoadSharedParameters();
  // Taken before signing, because Sign writes Edit10 to Edit12 and only the first eight entries
  // are compared afterwards.
  const std::vector<QString> parameters = AllFieldTexts(form);
  Sign(QString::fromUtf16(GetParam().text));
  EXPECT_EQ(VerifyAnswer(), kValid);

  const QRegularExpression positiveDecimal(QStringLiteral("^[1-9][0-9]*$"));
  // r and s must both lie in 1 .. n - 1, written without leading zeros.
  EXPECT_TRUE(positiveDecimal.match(form.Edit11->text()).hasMatch());
  EXPECT_TRUE(positiveDecimal.match(form.Edit12->text()).hasMatch());
  EXPECT_LT(Number(form.Edit11), Number(form.Edit4));
  EXPECT_LT(Number(form.Edit12), Number(form.Edit4));
  const std::vector<QString> after = AllFieldTexts(form);
  EXPECT_TRUE(std::equal(parameters.begin(), parameters.begin() + 8, after.begin()))
      << "signing changed a parameter field";
}

// The cases cover one character, ampersands in the text, characters outside Latin-1, and a text
// with more bits than n.
INSTANTIATE_TEST_SUITE_P(
    Messages, SignVerifyMessageTest,
    ::testing::Values(SampleMessage{"plain word", u"Hello"}, SampleMessage{"one character", u"x"},
                      SampleMessage{"ampersands", u"&&"},
                      SampleMessage{"characters above 255", u"Gr\u00fc\u00dfe \u4e2d\u6587"},
                      SampleMessage{"longer than n",
                                    u"A message much longer than the order of "
                                    u"the base point, so only its head is signed"}),
    [](const ::testing::TestParamInfo<SampleMessage>& info) { return NameOf(info.param.what); });

// apply changes the form after a good signature and before "Verify".
struct Tampering {
  const char* what;
  std::function<void(TForm1&)> apply;
};

void PrintTo(const Tampering& tampering, std::ostream* out) {
  *out << tampering.what;
}

QString Bumped(const QString& number) {
  // Adds one to a decimal text, for example "41" gives "42"; text that is not a number throws.
  return QString::fromStdString(mpz_class(mpz_class(number.toStdString()) + 1).get_str());
}

class SignatureTamperingTest : public CommandsTest,
                               public ::testing::WithParamInterface<Tampering> {};

TEST_P(SignatureTamperingTest, VerifyAnswersNotValid) {
  LoadSharedParameters();
  Sign(QStringLiteral("Attack at dawn"));
  GetParam().apply(form);
  // VerifyAnswer also expects no error report, so each change must give the plain "not valid"
  // answer; an emptied message included, which is not met with a request for a message.
  EXPECT_EQ(VerifyAnswer(), kNotValid);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SignatureTamperingTest,
    ::testing::Values(
        Tampering{"first character of the message",
                  [](TForm1& f) { f.Edit10->setText(QStringLiteral("Bttack at dawn")); }},
        Tampering{"empty message", [](TForm1& f) { f.Edit10->clear(); }},
        Tampering{"r plus one", [](TForm1& f) { f.Edit11->setText(Bumped(f.Edit11->text())); }},
        Tampering{"s plus one", [](TForm1& f) { f.Edit12->setText(Bumped(f.Edit12->text())); }},
        Tampering{"r and s swapped",
                  [](TForm1& f) {
                    // r is held in a temporary before Edit11 is overwritten.
                    const QString r = f.Edit11->text();
                    f.Edit11->setText(f.Edit12->text());
                    f.Edit12->setText(r);
                  }},
        Tampering{"r equal to n", [](TForm1& f) { f.Edit11->setText(f.Edit4->text()); }},
        Tampering{"public key replaced by G",
                  [](TForm1& f) {
                    f.Edit8->setText(f.Edit5->text());
                    f.Edit9->setText(f.Edit6->text());
                  }}),
    [](const ::testing::TestParamInfo<Tampering>& info) { return NameOf(info.param.what); });

TEST_F(CommandsTest, FreshParametersRejectTheOldSignature) {
  LoadSharedParameters();
  Sign(QStringLiteral("Attack at dawn"));
  const QString r = form.Edit11->text(), s = form.Edit12->text();
  // Calling SharedParameters() again returns the cached texts, so comparing p shows that a new
  // curve was written. r and s stay as they were, and verifying them under the new key must fail.
  form.Button1->click();
  ASSERT_NE(form.Edit2->text(), SharedParameters()[0]);
  EXPECT_EQ(form.Edit11->text(), r);
  EXPECT_EQ(form.Edit12->text(), s);
  EXPECT_EQ(VerifyAnswer(), kNotValid);
}

TEST_F(CommandsTest, ChangeBeyondTheSignedHeadOfTheMessageStillVerifies) {
  // The message is not hashed: only its first bitlen(n) - 1 bits are signed.
  LoadSharedParameters();
  // The two messages differ only after these 16 characters.
  const QString head(16, QLatin1Char('A'));  // 128 bits, more than any n has
  Sign(head + QStringLiteral(" and a tail"));
  form.Edit10->setText(head + QStringLiteral(" and another tail"));
  EXPECT_EQ(VerifyAnswer(), kValid);
}

TEST_F(CommandsTest, PrivateKeyLargerThanTheOrderStillSigns) {
  LoadSharedParameters();
  // X + 3n gives the same point as X because n is the order of G, so Rx and Ry still match and the
  // signature must verify.
  form.Edit7->setText(
      QString::fromStdString(mpz_class(Number(form.Edit7) + 3 * Number(form.Edit4)).get_str()));
  Sign(QStringLiteral("key above n"));
  EXPECT_EQ(VerifyAnswer(), kValid);
}

TEST_F(CommandsTest, SignWithEmptyMessageAsksForOneAndChangesNothing) {
  LoadSharedParameters();
  // Preset r and s show that an empty message leaves them untouched.
  form.Edit11->setText(QStringLiteral("5"));
  form.Edit12->setText(QStringLiteral("7"));
  const std::vector<QString> before = AllFieldTexts(form);
  form.Button2->click();
  EXPECT_EQ(toolkit.messages, std::vector<QString>{kEmptyMessage});
  EXPECT_TRUE(toolkit.errors.empty());
  EXPECT_EQ(AllFieldTexts(form), before);
}

// All fields are still empty, so each click gives exactly one conversion error and no answer, and
// the window stays open.
TEST_F(CommandsTest, SignOrVerifyBeforeGenParamsReportTheConversionErrorAndChangeNothing) {
  form.Edit10->setText(QStringLiteral("too early"));
  const std::vector<QString> before = AllFieldTexts(form);
  form.Button2->click();
  form.Button3->click();
  EXPECT_EQ(toolkit.errors, (std::vector<QString>{kEmptyFieldError, kEmptyFieldError}));
  EXPECT_TRUE(toolkit.messages.empty());
  EXPECT_EQ(AllFieldTexts(form), before);
  EXPECT_TRUE(form.isVisible());
}

// Parameters are loaded but r and s are empty, so reading them fails before any answer.
TEST_F(CommandsTest, VerifyWithEmptySignatureReportsTheConversionErrorWithoutAnswer) {
  LoadSharedParameters();
  form.Edit10->setText(QStringLiteral("unsigned"));
  const std::vector<QString> before = AllFieldTexts(form);
  form.Button3->click();
  EXPECT_EQ(toolkit.errors, std::vector<QString>{kEmptyFieldError});
  EXPECT_TRUE(toolkit.messages.empty());
  EXPECT_EQ(AllFieldTexts(form), before);
}

}  // namespace
}  // namespace velmorax
