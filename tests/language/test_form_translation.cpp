#include "ControlKind.h"
#include "LanguageEngine.h"
#include "com/Automation.h"
#include "com/ComError.h"
#include "com/QObjectDispatch.h"
#include "support/TestApplication.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace zrv;

// A skinned button of the controls library: its caption keeps a trailing blank.
class SkinnedButton : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ComInterface", "{3595AEE3-C0F5-4714-B46C-31076632849C}")
    Q_PROPERTY(QString Text READ text WRITE setText)

public:
    using QWidget::QWidget;
    QString text() const { return m_caption->text(); }
    // Appends a blank, so setting "Next" reads back as "Next ".
    void setText(const QString& text) { m_caption->setText(text + QLatin1Char(' ')); }

private:
    QLabel* m_caption = new QLabel(QStringLiteral("0"), this); // named like a form label
};

// A skinned button whose text cannot be set.
class LockedButton : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ComInterface", "{3595AEE3-C0F5-4714-B46C-31076632849C}")
    Q_PROPERTY(QString Text READ text)

public:
    using QWidget::QWidget;
    // Text has no WRITE, so setting it through the dispatch wrapper fails.
    QString text() const { return QStringLiteral("locked"); }
};

// A skinned label: its text comes through a method.
class SkinnedLabel : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ComInterface", "{71FC7AC1-F4B0-4071-955F-9B8941BAEE91}")

public:
    explicit SkinnedLabel(QWidget* parent) : QWidget(parent)
    {
        // The dictionary also has a Label1 entry; the form test expects "Info" here rather than
        // that entry.
        m_label->setObjectName(QStringLiteral("Label1"));
    }
    // This control takes its text through an invokable method rather than a property.
    Q_INVOKABLE void setText(const QString& text) { m_label->setText(text); }
    QString text() const { return m_label->text(); }

private:
    QLabel* m_label = new QLabel(QStringLiteral("Label1"), this);
};

// Skinned controls built on standard ones, and a control of another library.
class SkinnedLabelOnQLabel : public QLabel
{
    Q_OBJECT
    Q_CLASSINFO("ComInterface", "{71FC7AC1-F4B0-4071-955F-9B8941BAEE91}")
};

// Has no property of its own; only the class-info GUID makes it a skinned button.
class SkinnedButtonOnQPushButton : public QPushButton
{
    Q_OBJECT
    Q_CLASSINFO("ComInterface", "{3595AEE3-C0F5-4714-B46C-31076632849C}")
};

// Although it is a QLabel, the GUID it declares is not one of the known ones, and the expected
// kind is None.
class OtherLibraryLabel : public QLabel
{
    Q_OBJECT
    Q_CLASSINFO("ComInterface", "{0F0F0F0F-0000-4000-8000-000000000001}")
};

namespace {

// txtEmail, chkOption and Label1 hold "never shown", so a control that was wrongly translated
// would show that text.
const char Dictionary[] = R"(<d><outlookIntegration>
  <btonNext>Next</btonNext>
  <lblWelcome>Welcome&lt;br&gt;aboard</lblWelcome>
  <btonCancel>Cancel</btonCancel>
  <lblInfo>Info</lblInfo>
  <lblInner>Inner</lblInner>
  <txtEmail>never shown</txtEmail>
  <chkOption>never shown</chkOption>
  <Label1>never shown</Label1>
</outlookIntegration></d>)";

// The requires expression decides at compile time whether the type has setText. QGroupBox,
// QTableWidget and QFrame have none, so they keep their default texts.
template <class Widget>
Widget* add(QWidget* parent, const char* name, const QString& text = QStringLiteral("design"))
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    if constexpr (requires { widget->setText(text); })
        widget->setText(text);
    return widget;
}

// Gives 0 when the call throws no ComError.
std::int32_t errorNumberOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ComError& error) {
        return error.number();
    }
    return 0;
}

class FormTranslationTest : public testing::Test
{
protected:
    // Creates the application object once, before any widget is built.
    static void SetUpTestSuite() { test::application(); }

    // Writes the dictionary under the machine root and loads it through a folder path ending in
    // '/'. A failed ASSERT here returns only from this helper.
    void loadDictionary()
    {
        const std::filesystem::path folder = m_machine.root() / "dict";
        std::filesystem::create_directories(folder);
        QFile file(QString::fromStdString((folder / "outlookIntegration.xml").string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Dictionary);
        file.close();
        m_engine.initLanguageFromHD(QString::fromStdString(folder.string()) + QLatin1Char('/'));
    }

    // The wrapper returned by wrap lives until the end of the full expression, so the raw pointer
    // stays valid for the whole call.
    void translate(QObject* form) { m_engine.translateForm(QObjectDispatch::wrap(form).get()); }

    test::TestMachine m_machine;
    MessageBoxRecorder m_messages;
    LanguageEngine m_engine;
};

} // namespace

TEST_F(FormTranslationTest, GivesLabelsAndButtonsTheirTextsAndLeavesTheRest)
{
    loadDictionary();
    QWidget form;
    auto* next = add<SkinnedButton>(&form, "btonNext");
    auto* missing = add<SkinnedButton>(&form, "btonMissing");
    auto* welcome = add<QLabel>(&form, "lblWelcome");
    auto* cancel = add<QPushButton>(&form, "btonCancel");
    auto* info = add<SkinnedLabel>(&form, "lblInfo");
    auto* email = add<QLineEdit>(&form, "txtEmail");
    auto* option = add<QCheckBox>(&form, "chkOption");
    auto* group = add<QGroupBox>(&form, "grpOptions");
    auto* inner = add<QLabel>(group, "lblInner");

    translate(&form);

    EXPECT_EQ(next->text(), QStringLiteral("Next "));
    // The empty text is set, and SkinnedButton adds its blank to it.
    EXPECT_EQ(missing->text(), QStringLiteral(" ")); // no entry: the text becomes empty
    EXPECT_EQ(welcome->text(), QStringLiteral("Welcome\r\naboard"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(info->text(), QStringLiteral("Info"));
    EXPECT_EQ(inner->text(), QStringLiteral("Inner"));
    // The line edit and the check box keep "design" although the dictionary has entries for them.
    // The group box title stays empty, yet the label inside the group box is translated.
    EXPECT_EQ(email->text(), QStringLiteral("design"));
    EXPECT_EQ(option->text(), QStringLiteral("design"));
    EXPECT_EQ(group->title(), QString());
    EXPECT_TRUE(m_messages.messages().isEmpty());
}

TEST_F(FormTranslationTest, KindsComeFromTheInterfacesAControlAnswers)
{
    QWidget form;
    // Objects with a parent are deleted with the form; the loop deletes the ones without a parent.
    const std::pair<QObject*, ControlKind> cases[] = {
        {new SkinnedButton(&form), ControlKind::SkinnedButton},
        {new QLabel(&form), ControlKind::Label},
        {new SkinnedLabel(&form), ControlKind::SkinnedLabel},
        {new QPushButton(&form), ControlKind::CommandButton},
        {new SkinnedLabelOnQLabel, ControlKind::SkinnedLabel},
        {new SkinnedButtonOnQPushButton, ControlKind::SkinnedButton},
        {new OtherLibraryLabel, ControlKind::None},
        {new QLineEdit(&form), ControlKind::None},
        {new QCheckBox(&form), ControlKind::None},
        {new QObject(&form), ControlKind::None},
    };
    for (const auto& [object, kind] : cases) {
        EXPECT_EQ(getControlKind(QObjectDispatch::wrap(object).get()), kind)
            << object->metaObject()->className();
        if (!object->parent())
            delete object;
    }
}

TEST_F(FormTranslationTest, FormWithoutControlsNeedsNoDictionary)
{
    QWidget form;
    // With no child controls there is nothing to look up, so the missing dictionary does not
    // matter.
    EXPECT_NO_THROW(translate(&form));
}

TEST_F(FormTranslationTest, WithoutADictionaryOnlyFormsWithoutTextControlsPass)
{
    QWidget quiet;
    add<QLineEdit>(&quiet, "txtEmail");
    add<QTableWidget>(&quiet, "grid");
    add<QFrame>(&quiet, "picture");
    // Forms whose controls take no text pass without a dictionary.
    EXPECT_NO_THROW(translate(&quiet));

    QWidget form;
    auto* email = add<QLineEdit>(&form, "txtEmail");
    auto* welcome = add<QLabel>(&form, "lblWelcome");
    // The same number that getWord gives when there is no document. Both texts stay "design", so
    // the failure comes before any text is set.
    EXPECT_EQ(errorNumberOf([&] { translate(&form); }), 91);
    EXPECT_EQ(email->text(), QStringLiteral("design"));
    EXPECT_EQ(welcome->text(), QStringLiteral("design"));
}

TEST_F(FormTranslationTest, StopsAtTheFirstControlThatCannotTakeItsText)
{
    loadDictionary();
    QWidget form;
    auto* before = add<QLabel>(&form, "lblWelcome");
    add<LockedButton>(&form, "btonNext");
    auto* after = add<QPushButton>(&form, "btonCancel");
    // The label before the locked button is already translated and the button after it is not, so
    // the first failure ends the walk over the children in the order they were created.
    EXPECT_NE(errorNumberOf([&] { translate(&form); }), 0);
    EXPECT_EQ(before->text(), QStringLiteral("Welcome\r\naboard"));
    EXPECT_EQ(after->text(), QStringLiteral("design"));
}

TEST_F(FormTranslationTest, RefusesWhatIsNotAForm)
{
    loadDictionary();
    QObject notAWidget;
    EXPECT_EQ(errorNumberOf([&] { translate(&notAWidget); }), VbError::TypeMismatch);
    // A plain QObject gives TypeMismatch, and a null form gives the same number as a missing
    // dictionary.
    EXPECT_EQ(errorNumberOf([&] { m_engine.translateForm(nullptr); }), 91);
}

#include "test_form_translation.moc"
