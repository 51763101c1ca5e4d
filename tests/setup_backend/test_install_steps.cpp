// The install run's steps after the components, for each paying option against the
// two options of the install page.

#include "PayloadFiles.h"
#include "RegistryValues.h"
#include "WizardOnMachine.h"
#include "config/ProductSettings.h"
#include "install/ComponentRegistration.h"
#include "install/InstallSteps.h"
#include "install/Installation.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

using namespace zrv;
using namespace zrv::setup;
using namespace zrv::test;

namespace {

// The upper bound given to every waitForRegistration call in this file.
constexpr int RegistrationTimeout = 60000;

const QString DriveFolderClass =
    QStringLiteral("SOFTWARE\\Classes\\CLSID\\{30a7e1b3-e763-4789-a54d-fcc53dcf973a}");
// The key of the first account numbered under the Internet Account Manager; it exists only when a
// mail account was created.
const QString FirstMailAccount =
    QStringLiteral("Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001");
// The component model's test component stands in for the Office Outlook add-in.
const QString AddInServer =
    QStringLiteral("CLSID\\{8B05FEA8-FFBF-4525-9B96-C7D2B33F2E52}\\InprocServer32");

// Which success-page entry the steps locked; None when neither lock was called.
enum class Locked { None, OfficeOutlook, OutlookExpress };

// The success page's list as the steps leave it.
class RecordedMailClients final : public MailClientList
{
public:
    // Each lock overwrites the last, so only the last lock call is recorded.
    void lockOfficeOutlook() override { locked = Locked::OfficeOutlook; }
    void lockOutlookExpress() override { locked = Locked::OutlookExpress; }
    void hide() override { hidden = true; }

    Locked locked = Locked::None;
    bool hidden = false;
};

// A machine with the add-in installed and registered, and the account an account
// check leaves in the wizard's account.
class AccountOnMachine : public WizardOnMachine
{
public:
    // Fills the fields an account check leaves behind, then installs the test component as
    // zrv_outlook.dll under the install path and waits for its registration. Every case therefore
    // starts with the add-in registered.
    explicit AccountOnMachine(qint16 payingOption)
    {
        setup::Account& state = account;
        state.payingOption = payingOption;
        state.emailUser = QStringLiteral("anna.berg@zorva.co.uk");
        state.passUser = QStringLiteral("anna-2004");
        state.emailDomain = QStringLiteral("@zorva.co.uk");
        state.country = QStringLiteral("uk");
        state.accountType = QStringLiteral("FREE");

        const QString addIn = target.installPath + QStringLiteral("zrv_outlook.dll");
        writeHost(hostPath(addIn), built("libzrv_test_component.so"));
        waitForRegistration({registerComponent(addIn)}, RegistrationTimeout);
    }
    // Waits for every registration still running, so background work from one case can't land on
    // the next case's fresh machine.
    ~AccountOnMachine()
    {
        // Nothing of the steps may run on into the next machine.
        waitForRegistration(runningRegistrations(), RegistrationTimeout);
    }

    // The add-in counts as registered while its InprocServer32 key exists under HKEY_CLASSES_ROOT.
    bool addInRegistered() const { return keyExists(HKEY_CLASSES_ROOT, AddInServer); }
};

// Finds one value under the product key in HKEY_CURRENT_USER. A missing value gives nullopt, so
// comparing it with number() fails instead of passing.
std::optional<StoredValue> productValue(const char* name)
{
    for (const StoredValue& value : storedValues(HKEY_CURRENT_USER, ProductKey))
        if (value.name == QLatin1String(name))
            return value;
    return std::nullopt;
}

} // namespace

TEST(InstallSteps, EachPayingOptionAndChoiceOfOptionsGivesWhatTheAccountPays)
{
    struct Case
    {
        qint16 payingOption;
        bool outlookExpress;
        bool toolbar;
        // what the machine holds afterwards
        bool mailAccount;
        bool driveFolder;
        bool driveLink;
        std::uint32_t outlookTB; // the add-in stays registered exactly when 1
        // what the success page offers
        bool listHidden;
        Locked locked;
    };
    // Reading the rows: paying option 0 makes no drive folder or link, 1 makes both, and 2 makes
    // only the folder. The add-in stays registered (OutlookTB 1) only when the toolbar is chosen
    // with a paying option above 0. The list is hidden when neither option is chosen. The lock is
    // Office Outlook when the add-in stays without Outlook Express, None when it stays with it,
    // and Outlook Express otherwise.
    const Case cases[] = {
        {0, false, false, false, false, false, 0, true, Locked::OutlookExpress},
        {0, true, false, true, false, false, 0, false, Locked::OutlookExpress},
        {0, false, true, false, false, false, 0, false, Locked::OutlookExpress},
        {0, true, true, true, false, false, 0, false, Locked::OutlookExpress},
        {1, false, false, false, true, true, 0, true, Locked::OutlookExpress},
        {1, true, false, true, true, true, 0, false, Locked::OutlookExpress},
        {1, false, true, false, true, true, 1, false, Locked::OfficeOutlook},
        {1, true, true, true, true, true, 1, false, Locked::None},
        {2, false, false, false, true, false, 0, true, Locked::OutlookExpress},
        {2, true, false, true, true, false, 0, false, Locked::OutlookExpress},
        {2, false, true, false, true, false, 1, false, Locked::OfficeOutlook},
        {2, true, true, true, true, false, 1, false, Locked::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "paying option " << c.payingOption << ", Outlook Express "
                     << c.outlookExpress << ", toolbar " << c.toolbar);
        // Each case gets its own machine, so the registry and files start fresh.
        AccountOnMachine account(c.payingOption);
        ASSERT_TRUE(account.addInRegistered());
        RecordedMailClients list;

        // The two install-page options in Case order: Outlook Express, then toolbar.
        runInstallSteps({c.outlookExpress, c.toolbar}, list, account.parts());
        // Unregistering the add-in can still be running when the steps return, so the
        // HKEY_CLASSES_ROOT check waits for it first.
        ASSERT_TRUE(waitForRegistration(runningRegistrations(), RegistrationTimeout));

        EXPECT_EQ(keyExists(HKEY_CURRENT_USER, FirstMailAccount), c.mailAccount);
        EXPECT_EQ(keyExists(HKEY_LOCAL_MACHINE, DriveFolderClass), c.driveFolder);
        EXPECT_EQ(std::filesystem::exists(account.hostPath(account.target.installPath +
                                                           QStringLiteral("myedrive.lnk"))),
                  c.driveLink);
        EXPECT_EQ(productValue("OutlookTB"), number("OutlookTB", c.outlookTB));
        EXPECT_EQ(account.addInRegistered(), c.outlookTB == 1);
        EXPECT_EQ(list.hidden, c.listHidden);
        EXPECT_EQ(list.locked, c.locked);
    }
}

TEST(InstallSteps, AFailedStepLeavesTheLaterStepsToRun)
{
    class FailingList final : public MailClientList
    {
    public:
        // Throws to stand in for a step whose part of the success page is gone.
        void lockOfficeOutlook() override { throw std::runtime_error("the success page is gone"); }
        void lockOutlookExpress() override { locked = true; }
        void hide() override {}
        bool locked = false;
    };
    AccountOnMachine account(0);
    FailingList list;

    // Both install-page options are left at their default values here.
    runInstallSteps({}, list, account.parts());

    // The product values still being written and the Outlook Express lock still arriving show that
    // a throwing step doesn't stop the rest.
    EXPECT_EQ(productValue("Auto logon"), number("Auto logon", 1));
    EXPECT_EQ(productValue("OutlookTB"), number("OutlookTB", 0));
    EXPECT_TRUE(list.locked);
}

TEST(InstallSteps, ADriveLinkThatCannotBeMadeIsAnExtraNotDone)
{
    AccountOnMachine account(1);
    // Longer than any item of a link can hold.
    account.account.userName = QString(40000, u'a');
    RecordedMailClients list;
    // Installation is a single shared instance. It is reset before and after so entries recorded
    // by other tests neither show up here nor leak out.
    Installation::instance().reset();

    runInstallSteps({}, list, account.parts());

    // The failed link is recorded only as an extra not done, not as a failure, and no partial link
    // file remains.
    EXPECT_EQ(Installation::instance().extrasNotDone(), QStringList{"online-drive link"});
    EXPECT_TRUE(Installation::instance().failures().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(
        account.hostPath(account.target.installPath + QStringLiteral("myedrive.lnk"))));
    Installation::instance().reset();
}
