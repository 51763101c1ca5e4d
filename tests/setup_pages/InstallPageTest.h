#pragma once

#include "PageChecks.h"
#include "VinkoBar.h"
#include "WizardPageTest.h"
#include "install/ComponentRegistration.h"
#include "pages/FrmSetup.h"

#include <QPointer>
#include <QTest>
#include <functional>

namespace zrv::test {

// An existing free account of the reference service, as README lists its demo accounts.
struct DemoAccount
{
    const char* language; // the language page's item
    const char* address;
    const char* password;
    const char* domainKey; // the dictionary's key of the address's domain
    const char* country;
};

inline const DemoAccount Anna{"English", "anna@zorva.co.uk", "anna-free-2004", "zorvacouk", "uk"};
inline const DemoAccount Elise{"French", "elise@quilmail.fr", "elise-libre-2004", "quilmailfr",
                               "quilmail"};
inline const DemoAccount Greta{"Swedish", "greta@fjorn.se", "greta-fri-2004", "fjornse", "se"};

// The install options page after the e-mail page: the account's language chosen, the
// account checked, the page loaded and adapted to the paid options.
class InstallPageTest : public WizardPageTest
{
protected:
    explicit InstallPageTest(const QStringList& serviceArguments = {})
        : WizardPageTest(serviceArguments)
    {
    }
    ~InstallPageTest() override
    {
        // The registrations a run started end on this test's machine.
        setup::waitForRegistration(setup::runningRegistrations(), RegistrationTimeoutMs);
    }

    static constexpr int RegistrationTimeoutMs = 60000;

    // The wizard as the language page and the e-mail page leave it for the account.
    void checkedAccount(const DemoAccount& account, qint16 payingOption = 0)
    {
        chooseLanguage(account.language);
        setup::Account& checked = m_wizard.account;
        const QString address = QString::fromLatin1(account.address);
        const qsizetype at = address.indexOf(u'@');
        checked.userName = address.left(at);
        checked.passUser = QString::fromLatin1(account.password);
        checked.emailUser = address;
        checked.emailDomain = address.mid(at);
        checked.serveurWEBDAV =
            u'@' + m_wizard.language.getWord(QString::fromLatin1(account.domainKey));
        checked.accountType = QStringLiteral("FREE");
        m_wizard.target.typeVersion = QStringLiteral("FREE");
        checked.country = QString::fromLatin1(account.country);
        checked.payingOption = payingOption;
    }

    setup::FrmSetup& showPage(bool paidOptions)
    {
        auto& page = m_wizard.flow.load<setup::FrmSetup>();
        page.offerPaidOptions(paidOptions);
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        return page;
    }

    static constexpr int RunTimeoutMs = 180000;

    // Clicks "Install now" as the user does; while the run works on its own thread,
    // duringRun is asked every few milliseconds until it answers true. Returns when the
    // run has ended and the page has gone.
    static void installNow(setup::FrmSetup& page, std::function<bool()> duringRun = {})
    {
        QPointer<setup::FrmSetup> target = &page;
        clickInstallNow(page);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (duringRun && target && running(*target) && duringRun())
                    duringRun = {};
                return !target || !target->isVisible();
            },
            RunTimeoutMs));
    }

    static void clickInstallNow(setup::FrmSetup& page)
    {
        QWidget* button = page.findChild<QWidget*>(QStringLiteral("btonInstallNow"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(page.windowHandle(), Qt::LeftButton, {},
                          button->mapTo(&page, button->rect().center()));
    }

    // The progress bar is shown only while the run is going.
    static bool running(setup::FrmSetup& page)
    {
        auto* bar = page.findChild<VinkoBar*>(QStringLiteral("VinkoBar1"));
        return bar && bar->isVisible();
    }
};

} // namespace zrv::test
