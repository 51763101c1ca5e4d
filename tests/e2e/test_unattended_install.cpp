#include "UnattendedInstallTest.h"

#include "config/CredentialText.h"
#include "config/ProductSettings.h"
#include "install/SpecialFolderPath.h"
#include "support/LinkInfo.h"

#include <QDir>
#include <QRandomGenerator>

namespace zrv::test {
namespace {

const QString InstallFolder = QStringLiteral("C:\\Program Files\\zorva\\");

struct Account
{
    QString language; // the language list's item
    QString address;
    QString password;
    QString type; // FREE or PREMIUM
    int payingOption = 0;
};

class InstalledAccountTest : public UnattendedInstallTest
{
protected:
    static QByteArray existingAnswers(const Account& account)
    {
        return QStringLiteral("[Wizard]\nLanguage = %1\nAccount = existing\n[Existing]\nAddress = %2\nPassword = %3\n")
            .arg(account.language, account.address, account.password)
            .toUtf8();
    }

    std::filesystem::path hostPath(const QString& windowsPath) { return m_machine.machine().mapPath(windowsPath); }

    QStringList linksIn(const QString& windowsFolder)
    {
        return QDir(QString::fromStdString(hostPath(windowsFolder).string()))
            .entryList({QStringLiteral("*.lnk")}, QDir::Files, QDir::Name);
    }

    // Everything an installation of the account leaves on the machine, with the success
    // page's defaults (both shortcuts, later).
    void expectInstalled(const Account& account)
    {
        SCOPED_TRACE(account.address.toStdString());
        const auto product = [](const char* name) {
            return registryValue(HKEY_CURRENT_USER, setup::ProductKey, QLatin1String(name));
        };
        const QString language = account.language.toLower();
        const struct
        {
            const char* name;
            std::uint32_t type;
            QString text;
        } values[] = {
            {"Path", REG_SZ, InstallFolder},
            {"language", REG_SZ, language},
            {"TypeVersion", REG_SZ, account.type},
            {"SYNC_CONTACTS", REG_DWORD, QStringLiteral("1")},
            {"Auto logon", REG_DWORD, QStringLiteral("1")},
            {"Auto update", REG_DWORD, QStringLiteral("1")},
            {"ShowInfo", REG_DWORD, QStringLiteral("1")},
            {"OutlookTB", REG_DWORD, account.payingOption ? QStringLiteral("1") : QStringLiteral("0")},
        };
        for (const auto& v : values) {
            const auto value = product(v.name);
            ASSERT_TRUE(value) << v.name;
            EXPECT_EQ(value->type, v.type) << v.name;
            EXPECT_EQ(valueText(*value), v.text) << v.name;
        }
        // The credentials are kept protected and reveal to what was typed.
        for (const auto& [name, typed] : {std::pair{"EmailUser", account.address}, std::pair{"PassUser", account.password}}) {
            const auto value = product(name);
            ASSERT_TRUE(value) << name;
            EXPECT_NE(valueText(*value), typed);
            EXPECT_EQ(setup::revealCredential(valueText(*value)), typed) << name;
        }
        const auto run = registryValue(HKEY_CURRENT_USER, setup::RunKey, QStringLiteral("zorvaInside"));
        ASSERT_TRUE(run);
        EXPECT_EQ(valueText(*run), u'"' + InstallFolder + QStringLiteral("Zrv_SysTray.exe\""));
        const auto uninstall = registryValue(HKEY_LOCAL_MACHINE, setup::UninstallKey, QStringLiteral("UninstallString"));
        ASSERT_TRUE(uninstall);
        EXPECT_EQ(valueText(*uninstall), u'"' + InstallFolder + QStringLiteral("uninstall.exe\""));

        // The release's files, whole.
        const ProgramResult descriptor = curl({setupUrl() + QStringLiteral("oi_setup.xml")});
        const QMap<QString, QString> files = descriptorFiles(descriptor.out, language, account.type);
        EXPECT_GE(files.size(), 5);
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            EXPECT_EQ(fileSha256(hostPath(InstallFolder + it.key())), it.value()) << it.key().toStdString();

        // Programs menu: the group with the tray program and the uninstaller.
        const QString programs = setup::specialFolderPath(2);
        const QStringList groups = QDir(QString::fromStdString(hostPath(programs).string()))
                                       .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QStringList targets;
        for (const QString& group : groups)
            for (const QString& link : linksIn(programs + group))
                targets << readLink(hostPath(programs + group + u'\\' + link))["Local path"];
        EXPECT_TRUE(targets.contains(InstallFolder + QStringLiteral("Zrv_SysTray.exe"))) << targets.join(u' ').toStdString();
        EXPECT_TRUE(targets.contains(InstallFolder + QStringLiteral("uninstall.exe"))) << targets.join(u' ').toStdString();

        // Desktop: the tray program, and the online drive for a paying account.
        const QString desktop = setup::specialFolderPath(0);
        const QStringList desktopLinks = linksIn(desktop);
        EXPECT_EQ(desktopLinks.size(), account.payingOption ? 2 : 1) << desktopLinks.join(u' ').toStdString();
        int trayLinks = 0;
        for (const QString& link : desktopLinks) {
            const LinkReading reading = readLink(hostPath(desktop + link));
            EXPECT_TRUE(reading.ok) << reading.report.toStdString();
            trayLinks += reading["Local path"] == InstallFolder + QStringLiteral("Zrv_SysTray.exe");
        }
        EXPECT_EQ(trayLinks, 1);
        EXPECT_EQ(std::filesystem::exists(hostPath(InstallFolder + QStringLiteral("myedrive.lnk"))),
                  account.payingOption == 1);

        // The mail account, for a paying account (its option is on by default).
        const auto mailUser = registryValue(HKEY_CURRENT_USER,
                                            QStringLiteral("Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001"),
                                            QStringLiteral("HTTPMail User Name"));
        EXPECT_EQ(mailUser.has_value(), account.payingOption != 0);
        if (mailUser) {
            EXPECT_EQ(valueText(*mailUser), account.address);
        }

        // The tray program was started, hidden.
        bool trayStarted = false;
        for (const QStringList& started : startedPrograms(m_machine.machine()))
            trayStarted = trayStarted || (started.value(0) == QLatin1String("Zrv_SysTray.exe") && started.value(2) == u'0');
        EXPECT_TRUE(trayStarted);
    }
};

class ExistingAccountTest : public InstalledAccountTest, public ::testing::WithParamInterface<Account>
{
};

TEST_P(ExistingAccountTest, InstallsAsTheAccountAsks)
{
    const Account& account = GetParam();
    const Run run = install(existingAnswers(account));
    ASSERT_EQ(run.result.exitCode, 0) << run.result.outText().toStdString() << run.result.errText().toStdString();
    EXPECT_TRUE(run.messageIds.isEmpty()) << run.messageIds.join(u' ').toStdString();
    expectInstalled(account);
}

// Every language with a free and a premium account; the dictionaries of every language
// know the domains of every country.
INSTANTIATE_TEST_SUITE_P(
    EveryLanguage, ExistingAccountTest,
    ::testing::Values(Account{"English", "anna@zorva.co.uk", "anna-free-2004", "FREE", 0},
                      Account{"English", "ben@zorvamax.co.uk", "ben-max-2004", "PREMIUM", 1},
                      Account{"French", "elise@quilmail.fr", "elise-libre-2004", "FREE", 0},
                      Account{"French", "fabien@quilmailmax.fr", "fabien-max-2004", "PREMIUM", 1},
                      Account{"German", "clara@zorva.de", "clara-frei-2004", "FREE", 0},
                      Account{"German", "dieter@zorvamax.de", "dieter-max-2004", "PREMIUM", 2},
                      Account{"Swedish", "greta@fjorn.se", "greta-fri-2004", "FREE", 0},
                      Account{"Swedish", "hugo@fjornmax.se", "hugo-max-2004", "PREMIUM", 1},
                      Account{"Dutch", "ines@zorva.nl", "ines-gratis-2004", "FREE", 0},
                      Account{"Dutch", "luca@zorvamax.it", "luca-max-2004", "PREMIUM", 2},
                      Account{"Italian", "noah@zorva.at", "noah-frei-2004", "FREE", 0},
                      Account{"Italian", "luca@zorvamax.it", "luca-max-2004", "PREMIUM", 2},
                      Account{"Spanish", "marta@zorva.es", "marta-gratis-2004", "FREE", 0},
                      Account{"Spanish", "hugo@fjornmax.se", "hugo-max-2004", "PREMIUM", 1}),
    [](const ::testing::TestParamInfo<Account>& info) {
        return (info.param.language + u'_' + info.param.type).toStdString();
    });

} // namespace
} // namespace zrv::test
