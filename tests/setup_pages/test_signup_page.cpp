/*
 * Tests the wizard's sign-up page and the address rules it relies on. SignupPageTest drives the
 * page as a user would: signUp clears and types both fields, then presses Next. Each test then
 * checks the message boxes recorded in m_boxes, whether the page flow moved on to FrmSetup and
 * FrmSuccess, and what was stored in the account and the loaded dictionary. Two derived fixtures
 * pass fault arguments to the base constructor, one to slow the account check and one to make the
 * premium dictionary fail to load. PaintCounter counts a widget's paint events only while a given
 * condition holds.
 */
#include "PageChecks.h"
#include "WizardPageTest.h"
#include "config/AccountAddress.h"
#include "config/CountryTable.h"
#include "net/TransferWait.h"
#include "pages/FrmSetup.h"
#include "pages/FrmSignup.h"
#include "pages/FrmSuccess.h"
#include "pages/NetworkWait.h"
#include "signup/StepsManager.h"
#include "support/MessageBoxIds.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

namespace zrv::test {
namespace {

using setup::FrmSignup;

class SignupPageTest : public WizardPageTest
{
protected:
    using WizardPageTest::WizardPageTest;

    // Types the address and the password into the page's fields as the user would and
    // presses Next.
    void signUp(FrmSignup& page, const QString& address, const QString& password)
    {
        // Text1 takes the address and Text2 the password.
        for (const auto& [name, text] :
             {std::pair{"Text1", address}, std::pair{"Text2", password}}) {
            auto* box = control<QLineEdit>(page, name);
            // Clearing first replaces any text the page prefilled, such as a capture from the
            // steps manager, instead of appending to it.
            box->clear();
            // keyClicks sends one key event per character, so the page's own input handling and
            // its maxLength limits apply as they would for a user.
            QTest::keyClicks(box, text);
        }
        clickOn(page, control(page, "btonNext"));
    }
};

TEST(AccountAddress, IsTrimmedOnceAndSplitAtTheFirstAt)
{
    const struct
    {
        const char* typed;
        const char* address;
        const char* local;
        const char* domain;
        const char* key;
        bool valid;
    } cases[] = {
        {"  Anna@Zorva.co.uk \t", "anna@zorva.co.uk", "anna", "@zorva.co.uk", "zorvacouk", true},
        {"a@b@c.d", "a@b@c.d", "a", "@b@c.d", "b@cd", true},
        {"anna", "anna", "anna", "", "", false},
        {"anna.smith", "anna.smith", "anna.smith", "", "", false},
        {"anna@zorvacouk", "anna@zorvacouk", "anna", "@zorvacouk", "zorvacouk", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const setup::AccountAddress address{QString::fromLatin1(c.typed)};
        EXPECT_EQ(address.address, QLatin1String(c.address));
        EXPECT_EQ(address.localPart, QLatin1String(c.local));
        EXPECT_EQ(address.domainPart, QLatin1String(c.domain));
        EXPECT_EQ(address.domainKey(), QLatin1String(c.key));
        EXPECT_EQ(address.looksValid(), c.valid);
    }
}

// The expected answers accept a dotted or single-label host with at most one port, and reject a
// port above 65535, a path, user info, a second port, a space, a leading hyphen, an empty label,
// and a trailing # or query.
TEST(AccountAddress, OnlyHostNamesWithAnOptionalPortAreDomains)
{
    const struct
    {
        const char* word;
        bool host;
    } cases[] = {
        {"zorva.co.uk", true},
        {"zorva.localhost:8480", true},
        {"premium.zorva-max.co.uk", true},
        {"localhost", true},
        {"", false},
        {"zorva.co.uk:70000", false},
        {"evil.com/x", false},
        {"evil.com@zorva.co.uk", false},
        {"zorva.co.uk:80:81", false},
        {"zor va.co.uk", false},
        {"-zorva.co.uk", false},
        {"zorva..co.uk", false},
        {"zorva.co.uk#", false},
        {"zorva.co.uk?x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::isHostWithPort(QString::fromLatin1(c.word)), c.host) << c.word;
}

TEST_F(SignupPageTest, ShowsTheDictionarysTextsAndItsFieldLimits)
{
    chooseLanguage("French");
    auto& page = m_wizard.flow.showAfresh<FrmSignup>();
    for (const char* name : {"SignupSecure", "SignupInfo", "lblWelcome", "lblSignUp", "lblSetup",
                             "lblSuccess", "btonCancel", "btonNext"})
        expectWord(m_wizard.language, page, name, name);
    // The control name and its dictionary key differ only in the case of the first letter, so the
    // key is passed separately.
    expectWord(m_wizard.language, page, "Lbl_email", "lbl_email");
    expectWord(m_wizard.language, page, "lbl_password", "lbl_password");
    expectWord(m_wizard.language, page, "signup_tips", "signup_tips");
    EXPECT_EQ(page.windowTitle(), m_wizard.language.getWord(QStringLiteral("lblSetup")));
    EXPECT_EQ(control<QLineEdit>(page, "Text1")->maxLength(), 50);
    EXPECT_EQ(control<QLineEdit>(page, "Text2")->maxLength(), 35);
    EXPECT_EQ(control<QLineEdit>(page, "Text2")->echoMode(), QLineEdit::Password);
    // Both fields start empty on the existing-account road.
    EXPECT_TRUE(control<QLineEdit>(page, "Text1")->text().isEmpty());
}

TEST_F(SignupPageTest, TheStepManagersCaptureFillsTheFields)
{
    chooseLanguage("English");
    auto manager = std::make_shared<setup::StepsManager>(m_wizard.language, m_wizard.target);
    // The capture holds surrounding spaces and a CRLF, and the field must show it trimmed, while
    // the password keeps its inner space untouched.
    manager->email = QStringLiteral("  new.user@zorva.co.uk\r\n");
    manager->Password = QStringLiteral("s3cret pass");
    m_wizard.signUp = manager;
    auto& page = m_wizard.flow.showAfresh<FrmSignup>();
    EXPECT_EQ(control<QLineEdit>(page, "Text1")->text(), QStringLiteral("new.user@zorva.co.uk"));
    EXPECT_EQ(control<QLineEdit>(page, "Text2")->text(), QStringLiteral("s3cret pass"));
}

// Each refused entry must leave one box, keep the page shown with Next usable, and never open
// FrmSetup. The account's userName must stay "before" throughout.
TEST_F(SignupPageTest, RefusedEntriesKeepThePageAndTheAccount)
{
    chooseLanguage("English");
    setup::Account& account = m_wizard.account;
    account.userName = QStringLiteral("before");
    const QString appname = m_wizard.language.getWord(QStringLiteral("appname"));
    const struct
    {
        const char* address;
        const char* password;
        const char* key;
        QString title;
    } cases[] = {
        {"", "", "emptyFields", appname},
        {"anna", "anna-free-2004", "emailError", QStringLiteral("Zorva Inside")},
        {"anna.zorva", "", "emailError", QStringLiteral("Zorva Inside")},
        {"anna@zorvacouk", "x", "emailError", QStringLiteral("Zorva Inside")},
        {"anna@zorva.co.uk", "wrong-password", "msgBoxAccountNotFound",
         QStringLiteral("Zorva Inside")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Clearing the boxes for each case keeps a message from the previous case from counting
        // against this one.
        m_boxes.clear();
        // QPointer turns null if the flow deletes the page, so the ASSERT below catches that
        // instead of touching a dangling pointer.
        QPointer<FrmSignup> page = &m_wizard.flow.showAfresh<FrmSignup>();
        signUp(*page, QString::fromLatin1(c.address), QString::fromLatin1(c.password));
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->isVisible());
        ASSERT_EQ(m_boxes.messages().size(), 1) << messageIds(m_boxes).join(u' ').toStdString();
        const QString key = QLatin1String(c.key);
        EXPECT_EQ(m_boxes.messages()[0].id, QStringLiteral("Frmsignup.") + key);
        EXPECT_EQ(m_boxes.messages()[0].title, c.title);
        // A key starting with "msg" is a dictionary key itself; every other key shows the text of
        // msgEmailError. For example, "emailError" shows msgEmailError, while
        // "msgBoxAccountNotFound" shows its own word.
        EXPECT_EQ(m_boxes.messages()[0].text,
                  m_wizard.language.getWord(key.startsWith(QLatin1String("msg"))
                                                ? key
                                                : QStringLiteral("msgEmailError")));
        EXPECT_TRUE(control(*page, "btonNext")->isEnabled());
        EXPECT_EQ(m_wizard.flow.find<setup::FrmSetup>(), nullptr);
    }
    EXPECT_EQ(account.userName, QStringLiteral("before"));
}

TEST_F(SignupPageTest, WithoutAConnectionNothingIsAsked)
{
    chooseLanguage("English");
    // With the profile's connection set to "off", the page must answer with a single critical box
    // and stay shown.
    m_machine.machine().profile().setValue(QString::fromLatin1(MachineProfile::Connection),
                                           QStringLiteral("off"));
    auto& page = m_wizard.flow.showAfresh<FrmSignup>();
    signUp(page, QStringLiteral("anna@zorva.co.uk"), QStringLiteral("anna-free-2004"));
    ASSERT_EQ(m_boxes.messages().size(), 1);
    EXPECT_EQ(m_boxes.messages()[0].id, QStringLiteral("Frmsignup.noConnection"));
    EXPECT_EQ(m_boxes.messages()[0].text,
              m_wizard.language.getWord(QStringLiteral("connectionFailed")));
    EXPECT_EQ(m_boxes.messages()[0].style & MsgBox::Critical, MsgBox::Critical);
    EXPECT_TRUE(page.isVisible());
}

TEST_F(SignupPageTest, ACheckedAccountIsRecordedAndTheInstallPagesFollowIt)
{
    // payingOption is 0 for the free account and 1 or 2 for the two premium accounts, each in its
    // own language.
    const struct
    {
        const char* language;
        const char* typed;
        const char* password;
        const char* type;
        qint16 payingOption;
    } accounts[] = {
        {"English", "  Anna@Zorva.co.uk ", "anna-free-2004", "FREE", 0},
        {"English", "ben@zorvamax.co.uk", "ben-max-2004", "PREMIUM", 1},
        {"German", "dieter@zorvamax.de", "dieter-max-2004", "PREMIUM", 2},
    };
    for (const auto& account : accounts) {
        SCOPED_TRACE(account.typed);
        chooseLanguage(account.language);
        const setup::Account& checked = m_wizard.account;
        // The domain word is looked up under the address's domain key before sign-up, in the
        // chosen language's dictionary, and the free account's serveurWEBDAV is compared with it.
        const QString domainWord = m_wizard.language.getWord(
            setup::AccountAddress(QString::fromLatin1(account.typed)).domainKey());
        auto& flow = m_wizard.flow;
        QPointer<FrmSignup> page = &flow.showAfresh<FrmSignup>();
        m_boxes.clear();
        signUp(*page, QString::fromLatin1(account.typed), QString::fromLatin1(account.password));
        EXPECT_TRUE(m_boxes.messages().isEmpty()) << messageIds(m_boxes).join(u' ').toStdString();
        // After a successful check the sign-up page may be deleted or merely hidden; either is
        // accepted.
        EXPECT_TRUE(!page || !page->isVisible());
        ASSERT_NE(flow.find<setup::FrmSetup>(), nullptr);
        EXPECT_TRUE(flow.find<setup::FrmSetup>()->isVisible());
        EXPECT_NE(flow.find<setup::FrmSuccess>(), nullptr);

        const setup::AccountAddress address{QString::fromLatin1(account.typed)};
        EXPECT_EQ(checked.userName, address.localPart);
        EXPECT_EQ(checked.emailUser, address.address);
        EXPECT_EQ(checked.emailDomain, address.domainPart);
        EXPECT_FALSE(checked.userName.contains(u' '));
        EXPECT_EQ(checked.passUser, QLatin1String(account.password));
        EXPECT_EQ(checked.accountType, QLatin1String(account.type));
        EXPECT_EQ(m_wizard.target.typeVersion, QLatin1String(account.type));
        EXPECT_EQ(checked.payingOption, account.payingOption);
        if (checked.accountType == QLatin1String("PREMIUM"))
            EXPECT_EQ(checked.serveurWEBDAV, u'@' + setup::getPremiumHost(checked));
        else
            EXPECT_EQ(checked.serveurWEBDAV, u'@' + domainWord);
        // The dictionary of the account's type is the one loaded now.
        const QString& languageFile = m_wizard.language.languageFile;
        // The dictionary file reloaded after the check must name the account type, for example
        // PREMIUM.
        EXPECT_TRUE(languageFile.contains(QLatin1String(account.type)))
            << languageFile.toStdString();
        EXPECT_FALSE(m_wizard.language.getWord(QStringLiteral("appname")).isEmpty());
        // Closing both pages keeps the next round's find calls from seeing pages left from this
        // one.
        flow.close(*flow.find<setup::FrmSetup>());
        flow.close(*flow.find<setup::FrmSuccess>());
    }
}

TEST_F(SignupPageTest, EnterInThePasswordActsAsNext)
{
    chooseLanguage("English");
    auto& page = m_wizard.flow.showAfresh<FrmSignup>();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Return in the password field with both fields empty must raise the same box that Next raises
    // for empty fields.
    QTest::keyClick(control<QLineEdit>(page, "Text2"), Qt::Key_Return);
    ASSERT_EQ(m_boxes.messages().size(), 1);
    EXPECT_EQ(m_boxes.messages()[0].id, QStringLiteral("Frmsignup.emptyFields"));
}

// Counts the paint events a widget gets while a condition holds.
class PaintCounter : public QObject
{
public:
    PaintCounter(QWidget& widget, std::function<bool()> counting) : m_counting(std::move(counting))
    {
        widget.installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // m_counting is called on each paint, so the paints counted are only those that happen
        // while the condition is true.
        if (event->type() == QEvent::Paint && m_counting())
            ++paints;
        // Returning false lets the paint still reach the widget, so counting changes nothing on
        // screen.
        return false;
    }

private:
    std::function<bool()> m_counting;
};

class SlowAccountCheckTest : public SignupPageTest
{
protected:
    // The fault arguments name /anna with a 1500 ms delay, so the sign-up of anna below waits long
    // enough for the 100 ms timer to tick several times.
    SlowAccountCheckTest()
        : SignupPageTest({QStringLiteral("--fault"), QStringLiteral("/anna:delay=1500")})
    {
    }
};

TEST_F(SlowAccountCheckTest, TheWindowPaintsAndTakesNoInputWhileTheCheckWaits)
{
    chooseLanguage("English");
    QPointer<FrmSignup> page = &m_wizard.flow.showAfresh<FrmSignup>();
    auto* next = control(*page, "btonNext");
    // Next stays disabled while the check runs, so this reads as "still waiting".
    const auto waiting = [&next] { return next && !next->isEnabled(); };
    PaintCounter counter(*page, waiting);
    int ticksWhileWaiting = 0;
    QTimer timer;
    // The timer only acts while the page exists and the check waits. update() asks for paints that
    // PaintCounter then counts.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (page && waiting()) {
            // The close box too waits for the step: the page is still on the stack.
            if (++ticksWhileWaiting == 2)
                page->close();
            page->update();
        }
    });
    timer.start(100);
    setup::keepWindowsAliveDuringTransfers(); // as the program does at its start
    signUp(*page, QStringLiteral("anna@zorva.co.uk"), QStringLiteral("anna-free-2004"));
    // An empty hook is set so that no transfer wait hook is left over for later tests.
    setTransferWaitHook({});
    timer.stop();
    // With a 1500 ms wait and 100 ms ticks, more than three ticks and paints show that the event
    // loop kept running during the check.
    EXPECT_GT(ticksWhileWaiting, 3);
    EXPECT_GT(counter.paints, 3);
    EXPECT_FALSE(m_wizard.flow.ended());
    EXPECT_NE(m_wizard.flow.find<setup::FrmSetup>(), nullptr);
    EXPECT_TRUE(m_boxes.messages().isEmpty());
}

class SignupWithoutPremiumDictionaryTest : public SignupPageTest
{
protected:
    // The fault arguments make the English PREMIUM dictionary file answer with status 500, so
    // ben's premium sign-up fails when the dictionary is reloaded.
    SignupWithoutPremiumDictionaryTest()
        : SignupPageTest(
              {QStringLiteral("--fault"),
               QStringLiteral(
                   "/app/zorvainside/lang/english/PREMIUM/outlookIntegration.xml:status=500")})
    {
    }
};

TEST_F(SignupWithoutPremiumDictionaryTest, AFailedReloadKeepsTheDictionaryAndThePage)
{
    chooseLanguage("English");
    const setup::WizardLanguage& words = m_wizard.language;
    const IDispatch* before = words.languageEngine.get();
    const QString fileBefore = words.languageFile;
    QPointer<FrmSignup> page = &m_wizard.flow.showAfresh<FrmSignup>();
    signUp(*page, QStringLiteral("ben@zorvamax.co.uk"), QStringLiteral("ben-max-2004"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    // The server that fails the dictionary is told as such, not as a lost connection.
    EXPECT_TRUE(messageIds(m_boxes).contains(QStringLiteral("Frmsignup.serverFailure")))
        << messageIds(m_boxes).join(u' ').toStdString();
    // The same engine pointer and file name show that the failed reload left the old dictionary in
    // place, still answering words.
    EXPECT_EQ(words.languageEngine.get(), before);
    EXPECT_EQ(words.languageFile, fileBefore);
    EXPECT_FALSE(words.getWord(QStringLiteral("appname")).isEmpty());
    EXPECT_TRUE(control(*page, "btonNext")->isEnabled());
    EXPECT_EQ(m_wizard.flow.find<setup::FrmSetup>(), nullptr);
}

} // namespace
} // namespace zrv::test
