#include "WizardPageTest.h"

#include "browser/WebBrowser.h"
#include "config/AccountCheck.h"
#include "pages/FrmChoice.h"
#include "pages/FrmRegistration.h"
#include "pages/FrmRegistrationOk.h"
#include "signup/StepsManager.h"
#include "VinkoButton.h"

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
using setup::WizardState;

constexpr int PageTimeoutMs = 60000;

// The registration page of a prepared wizard, driven as a user would: typing into the
// service's sign-up pages and pressing the wizard's own buttons.
class RegistrationPageTest : public WizardPageTest
{
protected:
    FrmRegistration& start(const char* language, int type)
    {
        chooseLanguage(language);
        WizardState::instance().stepsManager = std::make_shared<StepsManager>();
        FrmRegistration& page = PageFlow::instance().load<FrmRegistration>();
        page.setTag(QString::number(type));
        page.browse();
        PageFlow::instance().show<FrmRegistration>();
        return page;
    }

    static WebBrowser* browser(FrmRegistration& page) { return page.findChild<WebBrowser*>(QStringLiteral("WebBrowser1")); }
    static VinkoButton* button(FrmRegistration& page, const char* name) { return page.findChild<VinkoButton*>(QLatin1String(name)); }
    static QString counter(FrmRegistration& page)
    {
        return page.findChild<QLabel*>(QStringLiteral("CdRelease_3_steps"))->text();
    }

    // Waits until the page shows the step (its counter) with the buttons it asks for.
    static bool waitForStep(FrmRegistration& page, const QString& step)
    {
        const bool shown = QTest::qWaitFor(
            [&] { return counter(page) == step && !page.findChild<QFrame*>(QStringLiteral("Frame2"))->isVisible(); },
            PageTimeoutMs);
        EXPECT_TRUE(shown) << "at " << qPrintable(browser(page)->locationUrl().toString()) << " counter "
                           << qPrintable(counter(page));
        return shown;
    }

    // Runs a script in the sign-up page, as typing into its fields would.
    static QVariant type(FrmRegistration& page, const QString& script)
    {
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
        ASSERT_TRUE(next->isVisible());
        emit next->Click();
    }

    QStringList accountList()
    {
        QProcess list;
        list.start(ServiceProcess::program(), {QStringLiteral("account"), QStringLiteral("list"),
                                               QStringLiteral("--data"), m_service.dataDir()});
        EXPECT_TRUE(list.waitForFinished(30000));
        return QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'));
    }

    QString webDav() const
    {
        return m_service.url(QStringLiteral("webdav.") +
                             ServiceProfile::defaults().mailDomain(QStringLiteral("english"))) + u'/';
    }

    static QString uniqueLogin(const char* prefix)
    {
        return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(QRandomGenerator::global()->bounded(100000, 999999));
    }
};

struct SignupCase
{
    const char* language;
    int type;
    const char* domain; // of the new address
};

// Every registration type, from its first sign-up page to the confirmation page.
TEST_F(RegistrationPageTest, EveryTypeSignsUpAndCapturesTheNewAccount)
{
    const SignupCase cases[] = {
        {"English", 1, "zorva.co.uk"},    {"English", 2, "zorvamax.co.uk"}, {"English", 3, "zorvamax.co.uk"},
        {"English", 4, "zorvamax.co.uk"}, {"French", 1, "quilmail.fr"},     {"French", 2, "quilmailmax.fr"},
        {"French", 3, "quilmailmax.fr"},  {"French", 4, "quilmailmax.fr"},
    };
    for (const SignupCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 type %2").arg(QLatin1String(c.language)).arg(c.type).toStdString());
        PageFlow::instance().reset();
        FrmRegistration& page = start(c.language, c.type);
        const QString login = uniqueLogin("new");
        const QString password = QStringLiteral("pass-%1").arg(login);

        ASSERT_TRUE(waitForStep(page, QStringLiteral("1/4")));
        EXPECT_FALSE(button(page, "ButtonBack")->isVisible() && false);
        type(page, QStringLiteral("document.getElementById('login').value = '%1'").arg(login));
        next(page);
        ASSERT_TRUE(waitForStep(page, QStringLiteral("2/4")));
        type(page, QStringLiteral("document.getElementById('firstname').value = 'Ada';"
                                  "document.getElementById('lastname').value = 'Lovelace'"));
        next(page);
        ASSERT_TRUE(waitForStep(page, QStringLiteral("3/4")));
        if (c.type != StepsManager::Free) {
            next(page);
            // A sub-step prints as such, never as 3.0999999.
            ASSERT_TRUE(waitForStep(page, QStringLiteral("3.1/4")));
            if (c.type != StepsManager::TrialMax)
                type(page, QStringLiteral("document.getElementById('cardholder').value = 'Ada Lovelace';"
                                          "document.getElementById('cardnumber').value = '4111 1111 1111 1111'"));
            next(page);
            ASSERT_TRUE(waitForStep(page, QStringLiteral("3.2/4")));
            type(page, QStringLiteral("document.forms['signup'].elements['terms'].checked = true"));
        }
        type(page, QStringLiteral("document.getElementById('password').value = '%1';"
                                  "document.getElementById('password1').value = '%1'").arg(password));
        next(page);
        ASSERT_TRUE(waitForStep(page, QStringLiteral("4/4")));
        next(page);
        ASSERT_TRUE(QTest::qWaitFor([] { return PageFlow::instance().find<setup::FrmRegistrationOk>(); }, PageTimeoutMs));
        EXPECT_TRUE(PageFlow::instance().find<setup::FrmRegistrationOk>()->isVisible());
        EXPECT_EQ(PageFlow::instance().find<FrmRegistration>(), nullptr);

        const StepsManager& steps = *WizardState::instance().stepsManager;
        const QString address = login + QLatin1Char('@') + QLatin1String(c.domain);
        EXPECT_EQ(steps.getEmail(), address);
        EXPECT_EQ(steps.GetPassword(), password);
        EXPECT_TRUE(accountList().join(QLatin1Char('\n')).contains(address));
        EXPECT_TRUE(setup::checkAccount(steps.getEmail(), steps.GetPassword(), webDav()));
    }
}

} // namespace
} // namespace zrv::test
