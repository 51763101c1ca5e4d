/*
 * Tests the mail-client steps on a TestMachine. writeInternetDomain turns a typed domain into an
 * HTTP-mail domain key under HKEY_LOCAL_MACHINE and refuses anything that isn't a plain host name.
 * createMailAccount numbers a new account under the Internet Account Manager from its "Account
 * Name" counter, passing over numbers already taken. isAccountRegistered and accountNumberText
 * read that same store. installOfficeOutlookCdo copies the CDO library next to the mail applet or
 * shows one error. MessageBoxRecorder catches every box so tests can check that none or exactly
 * one appeared.
 */
#include "PayloadFiles.h"
#include "RegistryValues.h"
#include "config/Account.h"
#include "config/CountryTable.h"
#include "config/InternetDomain.h"
#include "config/MailAccounts.h"
#include "config/Message.h"
#include "config/OfficeOutlookCdo.h"
#include "install/ComponentRegistration.h"
#include "install/ProgramResources.h"
#include "machine/MachineProfile.h"
#include "support/QtPrinters.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>
#include <optional>

using namespace zrv;
using namespace zrv::setup;
using namespace zrv::test;
namespace fs = std::filesystem;

namespace {

const QString DomainsKey = QStringLiteral("SOFTWARE\\Microsoft\\Internet Domains");
const QString ManagerKey = QStringLiteral("Software\\Microsoft\\Internet Account Manager");
const QString AccountsKey = ManagerKey + QStringLiteral("\\Accounts");
const QString ServiceDomain = QStringLiteral("@zorva.co.uk.localhost:8480");
const QString HttpMail = QStringLiteral("https://webdav.zorva.co.uk.localhost:8480/httpmail.asp");

RegistryStore& registry()
{
    return Machine::current().registry();
}

void setCounter(std::uint32_t counter)
{
    // Writes the counter as a DWORD, creating the manager key if it is missing, so a test can
    // start from any counter.
    ASSERT_EQ(
        registry().createKeyAndSetValue(HKEY_CURRENT_USER, ManagerKey,
                                        RegValue::dword(QStringLiteral("Account Name"), counter)),
        ERROR_SUCCESS);
}

// An account some other program made.
void addAccount(const QString& number, const QString& userName)
{
    // Leaves only a user name value, as an account made by some other program might.
    ASSERT_EQ(registry().createKeyAndSetValue(
                  HKEY_CURRENT_USER, AccountsKey + u'\\' + number,
                  RegValue::string(QStringLiteral("HTTPMail User Name"), userName)),
              ERROR_SUCCESS);
}

QStringList subkeys(std::uint32_t root, const QString& key)
{
    QStringList names;
    registry().enumKeys(root, key, names);
    return names;
}

// All values of the manager key, so comparing with a one-entry list also shows that no other value
// was written there.
QList<StoredValue> counterValue()
{
    return storedValues(HKEY_CURRENT_USER, ManagerKey);
}

void createAnnasAccount()
{
    createMailAccount(QStringLiteral("anna"), QStringLiteral("@zorva.co.uk"), ServiceDomain);
}

class MailClientTest : public ::testing::Test
{
protected:
    MailClientTest()
    {
        // With "uk" and "FREE", getAccountFriendlyName gives the "ZorvaMailUK" seen in the first
        // test.
        m_account.country = QStringLiteral("uk");
        m_account.accountType = QStringLiteral("FREE");
    }

    // The HTTP-mail domain as the install step writes it, named for the account.
    void writeInternetDomain(const QString& emailAddress, const QString& webdavDomainValue,
                             const QString& typedDomainValue)
    {
        setup::writeInternetDomain(emailAddress, webdavDomainValue, typedDomainValue,
                                   setup::getAccountFriendlyName(m_account));
    }

    setup::Account m_account;

    TestMachine m_machine;
    MessageBoxRecorder m_boxes;
};

// The full value set of a created account; the friendly name at index 2 is the user name, and
// every address field is the whole address.
QList<StoredValue> accountValues(const QString& address, const QString& userName)
{
    return {
        text("Account Name", address),
        number("Connection Type", 3),
        text("HTTPMail Friendly Name", userName),
        number("HTTPMail Polling", 1),
        number("HTTPMail Prompt for Password", 1),
        text("HTTPMail Server", HttpMail),
        text("HTTPMail User Name", address),
        text("SMTP Display Name", address),
        text("SMTP Email Address", address),
    };
}

} // namespace

TEST_F(MailClientTest, TheTypedDomainBecomesAnHttpMailDomainOfTheService)
{
    // The "@" and the spaces around the typed domain are dropped, leaving the single key
    // "zorva.co.uk".
    writeInternetDomain(QStringLiteral("anna@zorva.co.uk"), ServiceDomain,
                        QStringLiteral("@ zorva.co.uk  "));
    EXPECT_EQ(subkeys(HKEY_LOCAL_MACHINE, DomainsKey), QStringList{"zorva.co.uk"});
    EXPECT_EQ(storedValues(HKEY_LOCAL_MACHINE, DomainsKey + QStringLiteral("\\zorva.co.uk")),
              (QList<StoredValue>{
                  text("Config URL", "https://www.zorva.co.uk.localhost:8480"),
                  text("Friendly Name", "ZorvaMailUK"),
                  text("HTTP Mail Server", HttpMail),
                  number("HTTP Mail Enabled", 1),
              }));
}

TEST_F(MailClientTest, ATypedDomainThatIsNoHostNameMakesNoKey)
{
    // Each is refused: backslashes that could reach other keys, empty or dotted-only labels, inner
    // spaces, an empty name, a leading hyphen, a second "@", a port, a name of 300 characters, a
    // 64-character label (DNS allows 63), and a line break.
    const QString typed[] = {
        QStringLiteral("@a\\b"),
        QStringLiteral("@.."),
        QStringLiteral("@zorva.co.uk\\..\\..\\Classes"),
        QStringLiteral("@zorva co.uk"),
        QStringLiteral("@"),
        QStringLiteral("@   "),
        QStringLiteral("@zorva..uk"),
        QStringLiteral("@-zorva.uk"),
        QStringLiteral("@anna@zorva.uk"),
        QStringLiteral("@zorva.uk:8480"),
        QStringLiteral("@") + QString(300, u'a'),
        QStringLiteral("@") + QString(64, u'a') + QStringLiteral(".uk"),
        QStringLiteral("@zorva\n.uk"),
    };
    for (const QString& domain : typed) {
        SCOPED_TRACE(domain.left(40).toStdString());
        // A refused domain must neither throw nor leave any key behind.
        EXPECT_NO_THROW(writeInternetDomain(QString(), ServiceDomain, domain));
        EXPECT_EQ(subkeys(HKEY_LOCAL_MACHINE, DomainsKey), QStringList());
    }
}

TEST_F(MailClientTest, OnAStandardUsersMachineTheDomainIsMissingAndNothingFails)
{
    // Without administrator rights the key can't be written; the step must neither throw nor show
    // a message box.
    m_machine.machine().profile().setValue(MachineProfile::Rights, QStringLiteral("standard"));
    EXPECT_NO_THROW(writeInternetDomain(QString(), ServiceDomain, QStringLiteral("@zorva.co.uk")));
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, DomainsKey + QStringLiteral("\\zorva.co.uk")));
    EXPECT_TRUE(m_boxes.messages().isEmpty());
}

TEST(MailAccount, TakesTheNumberAfterTheCounter)
{
    struct Case
    {
        std::optional<std::uint32_t> counter; // none: no account store at all
        const char* key;
        std::uint32_t after;
    };
    // No store or counter n gives account n+1 as eight zero-padded digits, and wider numbers such
    // as 123456790 are kept whole. A counter of 0xFFFFFFFF reads as negative, so the account gets
    // number 1 and the counter is written back as 1.
    const Case cases[] = {
        {std::nullopt, "00000001", 1},       {0, "00000001", 1},           {3, "00000004", 4},
        {123456789, "123456790", 123456790}, {0xFFFFFFFFu, "00000001", 1}, // reads as a negative
                                                                           // number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh machine per case, so no counter carries over.
        TestMachine machine;
        if (c.counter)
            setCounter(*c.counter);
        createAnnasAccount();
        EXPECT_EQ(counterValue(), QList<StoredValue>{number("Account Name", c.after)});
        EXPECT_EQ(subkeys(HKEY_CURRENT_USER, AccountsKey), QStringList{c.key});
        EXPECT_EQ(storedValues(HKEY_CURRENT_USER, AccountsKey + u'\\' + c.key),
                  accountValues(QStringLiteral("anna@zorva.co.uk"), QStringLiteral("anna")));
        // Afterwards accountNumberText gives the name of the key just made.
        EXPECT_EQ(accountNumberText(), c.key);
    }
}

TEST_F(MailClientTest, TheSameAddressTwiceGivesOneAccountAndAnotherSpellingASecond)
{
    createAnnasAccount();
    // The second call finds the address registered and writes nothing, so the counter stays at 1.
    createAnnasAccount();
    EXPECT_EQ(subkeys(HKEY_CURRENT_USER, AccountsKey), QStringList{"00000001"});
    EXPECT_EQ(counterValue(), QList<StoredValue>{number("Account Name", 1)});

    createMailAccount(QStringLiteral("Anna"), QStringLiteral("@zorva.co.uk"), ServiceDomain);
    EXPECT_EQ(subkeys(HKEY_CURRENT_USER, AccountsKey), (QStringList{"00000001", "00000002"}));
    // The lookup compares case-sensitively: "Anna" finds its own account and "ANNA" finds none.
    EXPECT_TRUE(isAccountRegistered(QStringLiteral("Anna@zorva.co.uk")));
    EXPECT_FALSE(isAccountRegistered(QStringLiteral("ANNA@zorva.co.uk")));
}

TEST_F(MailClientTest, EveryAccountKeyCountsWhateverTheCounterSays)
{
    // A counter of 0 and an account beyond it: the store is what it holds.
    addAccount(QStringLiteral("00000007"), QStringLiteral("anna@zorva.co.uk"));
    // The counter is never set here, yet key 00000007 is found, so the lookup walks the keys that
    // exist rather than the range the counter gives.
    EXPECT_TRUE(isAccountRegistered(QStringLiteral("anna@zorva.co.uk")));
    // The largest counter: the answer comes from the keys there are, not from counting up to it.
    setCounter(0x7FFFFFFF);
    EXPECT_TRUE(isAccountRegistered(QStringLiteral("anna@zorva.co.uk")));
    EXPECT_FALSE(isAccountRegistered(QStringLiteral("ben@zorva.co.uk")));
}

TEST_F(MailClientTest, ACounterWithNoNumberAfterItCreatesNothing)
{
    // The counter is at the largest signed 32-bit number, so no next number exists. Nothing is
    // created, nothing throws, and the counter stays as it was.
    setCounter(0x7FFFFFFF);
    EXPECT_NO_THROW(createAnnasAccount());
    EXPECT_EQ(subkeys(HKEY_CURRENT_USER, AccountsKey), QStringList());
    EXPECT_EQ(counterValue(), QList<StoredValue>{number("Account Name", 0x7FFFFFFF)});
}

TEST_F(MailClientTest, AnAccountNeverOverwritesOneTheCounterFellBehind)
{
    setCounter(1);
    addAccount(QStringLiteral("00000001"), QStringLiteral("ben@zorva.co.uk"));
    // The counter says 1 while 00000001 and 00000002 are both taken. The next free number, 3, is
    // used and the counter jumps to it, and 00000002 keeps its single value.
    addAccount(QStringLiteral("00000002"), QStringLiteral("clara@zorva.de"));
    createAnnasAccount();
    EXPECT_EQ(counterValue(), QList<StoredValue>{number("Account Name", 3)});
    EXPECT_EQ(storedValues(HKEY_CURRENT_USER, AccountsKey + QStringLiteral("\\00000002")),
              QList<StoredValue>{text("HTTPMail User Name", "clara@zorva.de")});
    EXPECT_EQ(storedValues(HKEY_CURRENT_USER, AccountsKey + QStringLiteral("\\00000003")),
              accountValues(QStringLiteral("anna@zorva.co.uk"), QStringLiteral("anna")));
}

TEST_F(MailClientTest, AUserNameBeyondA32BitNumberLeavesOnlyItsOwnValueMissing)
{
    // Typed by content, the name reads as a number that no 32 bits hold.
    createMailAccount(QStringLiteral("123456789012"), QStringLiteral("@zorva.co.uk"),
                      ServiceDomain);
    QList<StoredValue> expected =
        accountValues(QStringLiteral("123456789012@zorva.co.uk"), QStringLiteral("123456789012"));
    // Index 2 is "HTTPMail Friendly Name", the only value that goes missing.
    expected.removeAt(2);
    EXPECT_EQ(storedValues(HKEY_CURRENT_USER, AccountsKey + QStringLiteral("\\00000001")),
              expected);
}

TEST(AccountNumberText, IsTheCounterInEightDigitsOrMore)
{
    TestMachine machine;
    // With no counter at all, the number text is eight zeros.
    EXPECT_EQ(accountNumberText(), "00000000");
    const std::pair<std::uint32_t, const char*> cases[] = {{4, "00000004"},
                                                           {99999999, "99999999"},
                                                           {100000000, "100000000"},
                                                           {2147483647, "2147483647"}};
    for (const auto& [counter, text] : cases) {
        ASSERT_EQ(Machine::current().registry().createKeyAndSetValue(
                      HKEY_CURRENT_USER, ManagerKey,
                      RegValue::dword(QStringLiteral("Account Name"), counter)),
                  ERROR_SUCCESS);
        // The number is padded to eight digits, and wider values such as 100000000 keep all their
        // digits.
        EXPECT_EQ(accountNumberText(), text);
    }
}

// The Office Outlook step: where the mail applet is, CDO.DLL goes.
TEST(OfficeOutlookStep, TheCollaborationLibraryGoesOnlyIntoTheAppletsExistingFolder)
{
    const QString office = QStringLiteral("C:\\Program Files\\Microsoft Office\\OFFICE11");
    struct Case
    {
        std::optional<QString> applet; // none: no value
        const char* writtenTo;         // nullptr: nothing written
        bool message;
    };
    // The applet's file name matches in any letter case. A missing or empty value skips the step
    // silently. A folder that doesn't exist, a bare file name, another drive or a path with ".."
    // writes nothing and shows one error.
    const Case cases[] = {
        {office + QStringLiteral("\\MLCFG32.CPL"),
         "C:\\Program Files\\Microsoft Office\\OFFICE11\\CDO.DLL", false},
        {office + QStringLiteral("\\mlcfg32.cpl"),
         "C:\\Program Files\\Microsoft Office\\OFFICE11\\CDO.DLL", false},
        {office + QStringLiteral("MlCfg32.Cpl"),
         "C:\\Program Files\\Microsoft Office\\OFFICE11\\CDO.DLL", false},
        {std::nullopt, nullptr, false},
        {QString(), nullptr, false},
        {QStringLiteral("C:\\Program Files\\Microsoft Office\\OFFICE10\\MLCFG32.CPL"), nullptr,
         true},
        {QStringLiteral("mlcfg32.cpl"), nullptr, true},
        {QStringLiteral("D:\\Office\\mlcfg32.cpl"), nullptr, true},
        {QStringLiteral("C:\\..\\..\\mlcfg32.cpl"), nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applet.value_or(QStringLiteral("(no value)")).toStdString());
        TestMachine machine;
        MessageBoxRecorder boxes;
        fs::create_directories(machine.machine().mapPath(office));
        const QString mmcpl = QStringLiteral("Control Panel\\MMCPL");
        // Deleted first so the no-value case really has no value, whatever a fresh machine holds.
        registry().deleteValue(HKEY_CURRENT_USER, mmcpl, QStringLiteral("mlcfg32.cpl"));
        if (c.applet)
            registry().setValue(HKEY_CURRENT_USER, mmcpl,
                                RegValue::string(QStringLiteral("mlcfg32.cpl"), *c.applet));
        // Counting every entry on drive C before and after proves that a skipped step wrote
        // nothing anywhere.
        const auto before = fs::recursive_directory_iterator(machine.machine().driveC());
        const qsizetype filesBefore = std::distance(before, fs::recursive_directory_iterator());

        // The step's message goes through msgBox so MessageBoxRecorder records it. The result is 0
        // when nothing was written and a positive registration when the library was copied.
        const qint64 registration = installOfficeOutlookCdo([](const setup::Message& message) {
            return msgBox(message.text, message.style, message.title, message.id);
        });
        // The wait must succeed for a 0 result as well.
        EXPECT_TRUE(waitForRegistration({registration}, 60000));

        if (c.writtenTo) {
            // The written file must hold exactly the DLL_CDO program resource of type Custom.
            EXPECT_EQ(readHost(machine.machine().mapPath(QString::fromLatin1(c.writtenTo))),
                      programResource(QStringLiteral("DLL_CDO"), QStringLiteral("Custom")));
            EXPECT_GT(registration, 0);
        } else {
            EXPECT_EQ(registration, 0);
            const auto after = fs::recursive_directory_iterator(machine.machine().driveC());
            EXPECT_EQ(std::distance(after, fs::recursive_directory_iterator()), filesBefore);
        }
        // ASSERT stops before first() is read when the expected box is missing.
        ASSERT_EQ(boxes.messages().size(), c.message ? 1 : 0);
        if (c.message) {
            const RecordedMessage& box = boxes.messages().first();
            EXPECT_EQ(box.text, "Office Outlook Error");
            EXPECT_EQ(box.style, MsgBox::OkOnly);
            EXPECT_EQ(box.id, "frmSetup.outlookProfile");
        }
    }
}
