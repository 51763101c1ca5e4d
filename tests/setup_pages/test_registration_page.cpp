/*
 * End-to-end tests of the registration page (FrmRegistration) against a running service process,
 * driving its sign-up pages by running scripts in the embedded browser and pressing the wizard's
 * VinkoButtons. The fixture's start() sets up the language, a new StepsManager in m_wizard.signUp
 * and a loaded page before showing it. waitForStep waits for the step counter and for Frame2 to
 * hide before each action. After a sign-up, the tests check the new account through the service's
 * account list and an account check. Other tests cover a taken address, Cancel with its
 * confirmation box, Enter and Back, and a service that never answers.
 */
#include "SkinnedButton.h"
#include "VinkoButton.h"
#include "WizardPageTest.h"
#include "browser/WebBrowser.h"
#include "config/AccountCheck.h"
#include "pages/FrmChoice.h"
#include "pages/FrmRegistration.h"
#include "pages/FrmRegistrationOk.h"
#include "pages/FrmWelcome.h"
#include "signup/StepsManager.h"

#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <optional>

namespace zrv::test {
namespace {

using setup::FrmRegistration;
using setup::PageFlow;
using setup::StepsManager;

// Upper bound for each wait on the service's pages; navigation goes through a real server process.
constexpr int PageTimeoutMs = 60000;

// The registration page of a prepared wizard, driven as a user would: typing into the
// service's sign-up pages and pressing the wizard's own buttons.
class RegistrationPageTest : public WizardPageTest
{
protected:
    using WizardPageTest::WizardPageTest;

    // Builds the page as the offer buttons would: the type goes into the tag as "1" to "4" before
    // browse() is called, and the page is shown only after that.
    FrmRegistration& start(const char* language, int type)
    {
        chooseLanguage(language);
        m_wizard.signUp = std::make_shared<StepsManager>(m_wizard.language, m_wizard.target);
        FrmRegistration& page = m_wizard.flow.load<FrmRegistration>();
        page.setTag(QString::number(type));
        page.browse();
        m_wizard.flow.show<FrmRegistration>();
        return page;
    }

    static WebBrowser* browser(FrmRegistration& page)
    {
        // findChild may return null if the page has no browser by that name.
        return page.findChild<WebBrowser*>(QStringLiteral("WebBrowser1"));
    }
    static VinkoButton* button(FrmRegistration& page, const char* name)
    {
        return control<VinkoButton>(page, name);
    }
    static QString counter(FrmRegistration& page)
    {
        return page.findChild<QLabel*>(QStringLiteral("CdRelease_3_steps"))->text();
    }

    // Waits until the page shows the step (its counter) with the buttons it asks for.
    static bool waitForStep(FrmRegistration& page, const QString& step)
    {
        // The counter text alone is not enough; Frame2 must also be hidden before the step counts
        // as shown.
        const bool shown = QTest::qWaitFor(
            [&] {
                return counter(page) == step &&
                       !page.findChild<QFrame*>(QStringLiteral("Frame2"))->isVisible();
            },
            PageTimeoutMs);
        // On a timeout, the current URL and counter are reported to show where the sign-up
        // stopped.
        EXPECT_TRUE(shown) << "at " << qPrintable(browser(page)->locationUrl().toString())
                           << " counter " << qPrintable(counter(page));
        return shown;
    }

    // Runs a script in the sign-up page, as typing into its fields would.
    static QVariant type(FrmRegistration& page, const QString& script)
    {
        // runScript answers through a callback; this waits for the answer and returns an invalid
        // QVariant if none comes in time.
        std::optional<QVariant> answer;
        browser(page)->runScript(script, [&answer](bool ok, const QVariant& value) {
            EXPECT_TRUE(ok);
            answer = value;
        });
        EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, PageTimeoutMs));
        return answer.value_or(QVariant());
    }

    static void next(FrmRegistration& page)
    {
        VinkoButton* next = button(page, "ButtonNext");
        // An ASSERT inside a void helper returns only from the helper, so the calling test keeps
        // running after this fails.
        ASSERT_TRUE(next->isVisible());
        emit next->Click();
    }

    QStringList accountList()
    {
        QProcess list;
        // Asks the service program for its accounts in the fixture's data directory, one per
        // output line.
        list.start(ServiceProcess::program(), {QStringLiteral("account"), QStringLiteral("list"),
                                               QStringLiteral("--data"), m_service.dataDir()});
        EXPECT_TRUE(list.waitForFinished(30000));
        return QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'));
    }

    QString webDav() const
    {
        // The WebDAV host of the English mail domain, with a trailing slash.
        return m_service.url(QStringLiteral("webdav.") +
                             ServiceProfile::defaults().mailDomain(QStringLiteral("english"))) +
               u'/';
    }

    static QString uniqueLogin(const char* prefix)
    {
        // Prefix plus a number from 100000 to 999998, for example "new482913", so repeated runs do
        // not hit an account that already exists.
        return QStringLiteral("%1%2")
            .arg(QLatin1String(prefix))
            .arg(QRandomGenerator::global()->bounded(100000, 999999));
    }
};

struct SignupCase
{
    const char* language;
    int type;
    // The address is expected as login@domain, so each type's domain here must match what the
    // service gives out.
    const char* domain; // of the new address
};

// Every registration type, from the offer page through the sign-up and the
// confirmation page to the welcome page.
TEST_F(RegistrationPageTest, EveryTypeSignsUpAndCapturesTheNewAccount)
{
    const SignupCase cases[] = {
        {"English", 1, "zorva.co.uk"},    {"English", 2, "zorvamax.co.uk"},
        {"English", 3, "zorvamax.co.uk"}, {"English", 4, "zorvamax.co.uk"},
        {"French", 1, "quilmail.fr"},     {"French", 2, "quilmailmax.fr"},
        {"French", 3, "quilmailmax.fr"},  {"French", 4, "quilmailmax.fr"},
    };
    for (const SignupCase& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 type %2").arg(QLatin1String(c.language)).arg(c.type).toStdString());
        // Each case starts from an empty flow, so pages from the last case cannot be reused.
        m_wizard.flow.reset();
        chooseLanguage(c.language);
        PageFlow& flow = m_wizard.flow;
        auto& offers = flow.show<setup::FrmChoice>();
        const char* offerButtons[] = {"CdRelease_3_buttonFree", "CdRelease_3_buttonMax",
                                      "CdRelease_3_buttonPersonal", "CdRelease_3_buttonTrial"};
        // Type 1 uses the first button (Free) and type 4 the last (Trial).
        emit offers.findChild<SkinnedButton*>(QLatin1String(offerButtons[c.type - 1]))->Click();
        ASSERT_NE(flow.find<FrmRegistration>(), nullptr);
        FrmRegistration& page = *flow.find<FrmRegistration>();
        EXPECT_TRUE(page.isVisible());
        EXPECT_EQ(flow.find<setup::FrmChoice>(), nullptr);
        const QString login = uniqueLogin("new");
        const QString password = QStringLiteral("pass-%1").arg(login);

        ASSERT_TRUE(waitForStep(page, QStringLiteral("1/4")));
        type(page, QStringLiteral("document.getElementById('login').value = '%1'").arg(login));
        next(page);
        ASSERT_TRUE(waitForStep(page, QStringLiteral("2/4")));
        type(page, QStringLiteral("document.getElementById('firstname').value = 'Ada';"
                                  "document.getElementById('lastname').value = 'Lovelace'"));
        next(page);
        ASSERT_TRUE(waitForStep(page, QStringLiteral("3/4")));
        // Free goes from 3/4 straight to the password; other types pass the sub-steps 3.1 and 3.2
        // first.
        if (c.type != StepsManager::Free) {
            next(page);
            // A sub-step prints as such, never as 3.0999999.
            ASSERT_TRUE(waitForStep(page, QStringLiteral("3.1/4")));
            // The trial skips the card fields but still goes through sub-step 3.1.
            if (c.type != StepsManager::TrialMax)
                type(page,
                     QStringLiteral(
                         "document.getElementById('cardholder').value = 'Ada Lovelace';"
                         "document.getElementById('cardnumber').value = '4111 1111 1111 1111'"));
            next(page);
            ASSERT_TRUE(waitForStep(page, QStringLiteral("3.2/4")));
            type(page, QStringLiteral("document.forms['signup'].elements['terms'].checked = true"));
        }
        // Typed at whichever step is now current, 3/4 for Free or 3.2/4 for the others.
        type(page, QStringLiteral("document.getElementById('password').value = '%1';"
                                  "document.getElementById('password1').value = '%1'")
                       .arg(password));
        next(page);
        ASSERT_TRUE(waitForStep(page, QStringLiteral("4/4")));
        next(page);
        // The last Next ends on the confirmation page after a server round trip, hence the wait
        // instead of a step check.
        ASSERT_TRUE(QTest::qWaitFor([&flow] { return flow.find<setup::FrmRegistrationOk>(); },
                                    PageTimeoutMs));
        auto* confirmation = flow.find<setup::FrmRegistrationOk>();
        EXPECT_TRUE(confirmation->isVisible());
        EXPECT_EQ(flow.find<FrmRegistration>(), nullptr);
        emit confirmation->findChild<SkinnedButton*>(QStringLiteral("VinkoButton1"))->Click();
        ASSERT_NE(flow.find<setup::FrmWelcome>(), nullptr);
        EXPECT_TRUE(flow.find<setup::FrmWelcome>()->isVisible());

        // The steps manager holds the credentials captured during the sign-up.
        const StepsManager& steps = *m_wizard.signUp;
        const QString address = login + QLatin1Char('@') + QLatin1String(c.domain);
        EXPECT_EQ(steps.getEmail(), address);
        EXPECT_EQ(steps.GetPassword(), password);
        // Proves the account exists on the service side, not only in the wizard.
        EXPECT_TRUE(accountList().join(QLatin1Char('\n')).contains(address));
        EXPECT_TRUE(
            setup::checkAccount(steps.getEmail(), steps.GetPassword(), webDav(), m_wizard.language)
                .proven);
    }
}

TEST_F(RegistrationPageTest, ATakenAddressShowsTheErrorPageWhichIsLeftForTheAddressPage)
{
    FrmRegistration& page = start("English", StepsManager::Free);
    ASSERT_TRUE(waitForStep(page, QStringLiteral("1/4")));
    QStringList visited;
    // Records the path of every completed navigation, so the error page can be seen even though it
    // is left again.
    QObject::connect(browser(page), &WebBrowser::navigateComplete,
                     [&visited](const QUrl& url) { visited << url.path(); });
    // A demo account of the service.
    type(page, QStringLiteral("document.getElementById('login').value = 'anna'"));
    next(page);
    // Two navigations are expected: the error page, then the address page again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return visited.size() >= 2; }, PageTimeoutMs))
        << qPrintable(visited.join(u' ')) << qPrintable(browser(page)->locationUrl().toString());
    ASSERT_TRUE(waitForStep(page, QStringLiteral("1/4")));
    EXPECT_EQ(visited.first(), QStringLiteral("/services/signup/forbidden.jsp"));
    EXPECT_EQ(browser(page)->locationUrl().path(),
              QStringLiteral("/services/signup/freestep1.jsp"));
    EXPECT_TRUE(button(page, "ButtonNext")->isVisible());
}

TEST_F(RegistrationPageTest, CancelAsksAndOnlyYesEndsTheProgram)
{
    FrmRegistration& page = start("English", StepsManager::Max);
    ASSERT_TRUE(waitForStep(page, QStringLiteral("1/4")));
    const QUrl before = browser(page)->locationUrl();
    // Answers are queued by message id; this No must leave the page exactly as it was.
    m_boxes.queueAnswer(QStringLiteral("frm_registration.cancel"), MsgBox::No);
    emit button(page, "buttonCancel")->Click();
    ASSERT_EQ(m_boxes.messages().size(), 1);
    EXPECT_EQ(m_boxes.messages()[0].text,
              m_wizard.language.getWord(QStringLiteral("cancelZorvaInsideDesc")));
    EXPECT_EQ(m_boxes.messages()[0].title, m_wizard.language.getWord(QStringLiteral("appname")));
    EXPECT_FALSE(m_wizard.flow.ended());
    EXPECT_TRUE(page.isVisible());
    // URL and counter are unchanged, so a No answer neither navigated nor reset the sign-up.
    EXPECT_EQ(browser(page)->locationUrl(), before);
    EXPECT_EQ(counter(page), QStringLiteral("1/4"));

    m_boxes.queueAnswer(QStringLiteral("frm_registration.cancel"), MsgBox::Yes);
    emit button(page, "buttonCancel")->Click();
    EXPECT_TRUE(m_wizard.flow.ended());
    EXPECT_EQ(m_wizard.flow.status(), PageFlow::Cancelled);
}

TEST_F(RegistrationPageTest, EnterOnThePageActsAsNextAndBackReturnsAPage)
{
    FrmRegistration& page = start("English", StepsManager::Free);
    ASSERT_TRUE(waitForStep(page, QStringLiteral("1/4")));
    type(page,
         QStringLiteral("document.getElementById('login').value = '%1'").arg(uniqueLogin("enter")));
    // Even with the focus on Cancel, the page hears Enter first.
    button(page, "buttonCancel")->setFocus();
    // Return is sent to the Cancel button itself; a Cancel press would raise a box, so an empty
    // recorder proves it did not fire.
    QTest::keyClick(button(page, "buttonCancel"), Qt::Key_Return);
    ASSERT_TRUE(waitForStep(page, QStringLiteral("2/4")));
    EXPECT_TRUE(m_boxes.messages().isEmpty());
    // The page before was left by the page's own script; Back still finds it.
    emit button(page, "ButtonBack")->Click();
    ASSERT_TRUE(waitForStep(page, QStringLiteral("1/4")));
    EXPECT_EQ(m_wizard.flow.find<FrmRegistration>(), &page);
}

TEST_F(RegistrationPageTest, BackOnTheFirstStepReturnsToAFreshOfferPage)
{
    FrmRegistration& page = start("English", StepsManager::Personal);
    ASSERT_TRUE(waitForStep(page, QStringLiteral("1/4")));
    // The raw pointer is kept to check that Back replaces the steps manager.
    const StepsManager* before = m_wizard.signUp.get();
    VinkoButton* back = button(page, "ButtonBack");
    ASSERT_TRUE(back->isVisible());
    emit back->Click();
    auto* offers = m_wizard.flow.find<setup::FrmChoice>();
    ASSERT_NE(offers, nullptr);
    EXPECT_TRUE(offers->isVisible());
    EXPECT_EQ(m_wizard.flow.find<FrmRegistration>(), nullptr);
    ASSERT_NE(m_wizard.signUp, nullptr);
    // Back from the first step reloads the offers, which creates a new steps manager.
    EXPECT_NE(m_wizard.signUp.get(), before);
}

// A service whose sign-up never answers.
class SilentSignupTest : public RegistrationPageTest
{
protected:
    // The service delays the first free sign-up page by 600000 ms, ten minutes, while the page
    // gives up after 2 seconds, so the timeout fires well before any answer.
    SilentSignupTest()
        : RegistrationPageTest({QStringLiteral("--fault"),
                                QStringLiteral("/services/signup/freestep1.jsp:delay=600000")})
    {
        FrmRegistration::setNavigationTimeoutMs(2000);
    }
    ~SilentSignupTest() override
    {
        // The navigation timeout is static, so the short value must not carry over into other
        // tests.
        FrmRegistration::setNavigationTimeoutMs(FrmRegistration::DefaultNavigationTimeoutMs);
    }
};

TEST_F(SilentSignupTest, APageThatNeverLoadsEndsInAMessageAndBackStaysOpen)
{
    // Queued before start(), since the box can appear while the test is still waiting.
    m_boxes.queueAnswer(QStringLiteral("frm_registration.noAnswer"), MsgBox::Ok);
    FrmRegistration& page = start("English", StepsManager::Free);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_boxes.messages().isEmpty(); }, PageTimeoutMs));
    EXPECT_EQ(m_boxes.messages()[0].id, QStringLiteral("frm_registration.noAnswer"));
    EXPECT_EQ(m_boxes.messages()[0].text,
              m_wizard.language.getWord(QStringLiteral("connectionFailed")));
    // After the message, Frame2 is hidden and Back and Cancel stay usable, so the user can leave
    // the page.
    EXPECT_FALSE(page.findChild<QFrame*>(QStringLiteral("Frame2"))->isVisible());
    EXPECT_TRUE(button(page, "ButtonBack")->isVisible());
    EXPECT_TRUE(button(page, "buttonCancel")->isVisible());
}

} // namespace
} // namespace zrv::test
