/*
 * Tests the registry values an installation writes: the product settings and uninstall entry, the
 * values for the next start, and the stored credentials. The fixture fills an account, a language
 * and an install target as the wizard would, and wraps a Dictionary object so the code under test
 * looks words up by name. storeCredentials shows any refusal in a message box, which
 * MessageBoxRecorder records for the checks. Values are compared in written order, as StoredValue
 * lists read back from the keys.
 */
#include "RegistryValues.h"
#include "com/QObjectDispatch.h"
#include "config/Account.h"
#include "config/CredentialStore.h"
#include "config/CredentialText.h"
#include "config/InstallTarget.h"
#include "config/MachineKey.h"
#include "config/ProductSettings.h"
#include "config/WizardLanguage.h"
#include "machine/MachineProfile.h"
#include "process/Processes.h"
#include "support/QtPrinters.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace zrv;
using namespace zrv::setup;
using namespace zrv::test;

namespace {

// The dictionary service as the pages reach it: by name.
class Dictionary : public QObject
{
    Q_OBJECT
public:
    // Only "msgEmailError" has a word; any other key gives an empty string.
    Q_INVOKABLE QString getWord(const QString& key) const
    {
        return key == QLatin1String("msgEmailError")
                   ? QStringLiteral("Please enter your e-mail address and password.")
                   : QString();
    }
};

const QString InstallPath = QStringLiteral("C:\\Program Files\\zorva\\");

class ProductSettingsTest : public ::testing::Test
{
protected:
    ProductSettingsTest()
    {
        m_target.installPath = InstallPath;
        m_language.language = QStringLiteral("english");
        m_account.emailUser = QStringLiteral("anna@zorva.co.uk");
        m_account.passUser = QStringLiteral("anna-free-2004");
        m_target.serveurHTTP =
            QStringLiteral("http://secure.mail.zorva.co.uk.localhost:8480/app/zorvainside/");
        m_target.typeVersion = QStringLiteral("FREE");
        m_account.serveurWEBDAV = QStringLiteral("@zorva.co.uk.localhost:8480");
        // The dispatch wraps m_dictionary by address, so the destructor drops it while
        // m_dictionary still exists.
        m_language.languageEngine = QObjectDispatch::wrap(&m_dictionary);
    }
    ~ProductSettingsTest() override { m_language.languageEngine = {}; }

    void writeProductSettings()
    {
        setup::writeProductSettings(m_target.installPath, m_language.language);
    }
    void writeStartupValues() { setup::writeStartupValues(m_target.installPath); }
    // As the install step does: a refusal is shown.
    bool storeCredentials()
    {
        const auto refusal = setup::storeCredentials(m_account, m_target, m_language);
        // A refusal is shown before returning, so tests can check the recorded box; true means the
        // credentials were stored.
        if (refusal)
            msgBox(refusal->text, refusal->style, refusal->title, refusal->id);
        return !refusal;
    }

    static void makeStandardUser()
    {
        // Under "standard" rights the uninstall entry is not written, as the standard-user test
        // shows.
        Machine::current().profile().setValue(MachineProfile::Rights, QStringLiteral("standard"));
    }

    Dictionary m_dictionary;
    setup::Account m_account;
    setup::WizardLanguage m_language;
    setup::InstallTarget m_target;
    TestMachine m_machine;
    MessageBoxRecorder m_boxes;
};

QList<StoredValue> productValues()
{
    return storedValues(HKEY_CURRENT_USER, ProductKey);
}

// The nine product values in written order; tests replace entries by index: 1 for Path, 2 for
// language, 8 for idMax.
const QList<StoredValue> Settings = {
    number("Version", 43),      text("Path", InstallPath),   text("language", "english"),
    number("SYNC_CONTACTS", 1), number("SYNC_EVENTS", 0),    number("ShowDelete", 1),
    number("TypeSynchro", 1),   number("OptSynchronize", 0), number("idMax", 1),
};

} // namespace

TEST_F(ProductSettingsTest, TheSettingsAndTheUninstallEntryAreWrittenInOrder)
{
    writeProductSettings();
    EXPECT_EQ(productValues(), Settings);
    EXPECT_EQ(
        storedValues(HKEY_LOCAL_MACHINE, UninstallKey),
        (QList<StoredValue>{text("DisplayName", "Zorva Integration Desktop"),
                            text("UninstallString", u'"' + InstallPath + "uninstall.exe\"")}));
}

TEST_F(ProductSettingsTest, ALaterInstallationReplacesEverythingButIdMax)
{
    writeProductSettings();
    // An idMax of 57 set between installs must survive the second write, while Path and language
    // change.
    ASSERT_EQ(m_machine.machine().registry().setValue(HKEY_CURRENT_USER, ProductKey,
                                                      RegValue::dword(QStringLiteral("idMax"), 57)),
              ERROR_SUCCESS);
    m_language.language = QStringLiteral("german");
    m_target.installPath = QStringLiteral("D:\\Apps\\zorva\\");

    writeProductSettings();
    QList<StoredValue> expected = Settings;
    expected[1] = text("Path", "D:\\Apps\\zorva\\");
    expected[2] = text("language", "german");
    expected[8] = number("idMax", 57);
    EXPECT_EQ(productValues(), expected);
}

TEST_F(ProductSettingsTest, OnAStandardUsersMachineOnlyTheUninstallEntryIsMissing)
{
    makeStandardUser();
    // A missing uninstall entry neither throws nor shows a box, and the product values are still
    // written in full.
    EXPECT_NO_THROW(writeProductSettings());
    EXPECT_EQ(productValues(), Settings);
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, UninstallKey));
    EXPECT_TRUE(m_boxes.messages().isEmpty());
}

TEST_F(ProductSettingsTest, CommandLinesForLaterKeepTheirProgramPathWhole)
{
    writeProductSettings();
    writeStartupValues();
    // Each stored content ends in one extra character, dropped before the command line is split.
    const QString run = storedValues(HKEY_CURRENT_USER, RunKey).value(0).content.chopped(1);
    const QString uninstall =
        storedValues(HKEY_LOCAL_MACHINE, UninstallKey).value(1).content.chopped(1);
    // InstallPath holds a space, in "Program Files", so only the quotes keep the path one
    // argument; without them the split would give two.
    EXPECT_EQ(splitCommandLine(run), QStringList{InstallPath + "Zrv_SysTray.exe"});
    EXPECT_EQ(splitCommandLine(uninstall), QStringList{InstallPath + "uninstall.exe"});
    EXPECT_EQ(storedValues(HKEY_CURRENT_USER, RunKey),
              QList<StoredValue>{text("zorvaInside", u'"' + InstallPath + "Zrv_SysTray.exe\"")});
    // writeStartupValues appends Auto logon and Auto update after the nine settings.
    EXPECT_EQ(productValues().mid(Settings.size()),
              (QList<StoredValue>{number("Auto logon", 1), number("Auto update", 1)}));
}

TEST_F(ProductSettingsTest, TheCredentialsAreStoredInOrderAndRevealOnThisMachine)
{
    ASSERT_TRUE(storeCredentials());
    const QList<StoredValue> values = productValues();
    // Only storeCredentials ran, so the key holds its six values and nothing else.
    ASSERT_EQ(values.size(), 6);
    const QStringList names = {"EmailUser",   "PassUser",    "ShowInfo",
                               "ServeurHTTP", "TypeVersion", "ServeurWEBDAV"};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(values[i].name, names[i]);
    EXPECT_EQ(values[0].type, REG_SZ);
    EXPECT_EQ(values[1].type, REG_SZ);
    // The address and password are stored as text that revealCredential turns back into the
    // originals on this machine.
    EXPECT_EQ(revealCredential(values[0].content.chopped(1)), "anna@zorva.co.uk");
    EXPECT_EQ(revealCredential(values[1].content.chopped(1)), "anna-free-2004");
    // ServeurWEBDAV is stored without the account's leading "@": "@zorva.co.uk.localhost:8480"
    // becomes "zorva.co.uk.localhost:8480".
    EXPECT_EQ(values.mid(2), (QList<StoredValue>{
                                 number("ShowInfo", 1),
                                 text("ServeurHTTP", m_target.serveurHTTP),
                                 text("TypeVersion", "FREE"),
                                 text("ServeurWEBDAV", "zorva.co.uk.localhost:8480"),
                             }));
    EXPECT_TRUE(m_boxes.messages().isEmpty());
}

TEST_F(ProductSettingsTest, AnEmptyAddressOrPasswordIsToldAndNothingIsStored)
{
    setup::Account& state = m_account;
    const struct
    {
        QString email;
        QString password;
    } cases[] = {{QString(), QStringLiteral("anna-free-2004")},
                 {QStringLiteral("anna@zorva.co.uk"), QString()}};
    // Each case empties one field; the recorder is cleared so only this case's box is counted.
    for (const auto& c : cases) {
        state.emailUser = c.email;
        state.passUser = c.password;
        m_boxes.clear();
        EXPECT_FALSE(storeCredentials());
        ASSERT_EQ(m_boxes.messages().size(), 1);
        const RecordedMessage& box = m_boxes.messages().first();
        // The text is the dictionary's msgEmailError word, reached through getWord.
        EXPECT_EQ(box.text, "Please enter your e-mail address and password.");
        EXPECT_EQ(box.title, "Zorva Inside");
        EXPECT_EQ(box.style, MsgBox::OkOnly);
        EXPECT_EQ(box.id, "frmSetup.emailError");
        EXPECT_TRUE(productValues().isEmpty());
    }
}

TEST_F(ProductSettingsTest, NoSecretReachesTheTrace)
{
    qputenv("ZRV_DEBUG", "1");
    testing::internal::CaptureStderr();
    makeStandardUser(); // refusals are traced
    storeCredentials();
    writeProductSettings();
    // A reveal also runs with tracing on, so its trace is searched too.
    revealCredential(QStringLiteral("YWJj"));
    // Index 1 is the stored PassUser, in the order checked above; its stored form must stay out of
    // the trace, like the password and the machine key.
    const QString stored = productValues().value(1).content.chopped(1);
    const std::string traced = testing::internal::GetCapturedStderr();
    qunsetenv("ZRV_DEBUG");

    ASSERT_FALSE(traced.empty()); // the uninstall entry's refusal at least
    for (const QString& secret : {m_account.passUser, stored, machineKey()})
        EXPECT_EQ(traced.find(secret.toStdString()), std::string::npos) << traced;
}

#include "test_product_settings.moc"
