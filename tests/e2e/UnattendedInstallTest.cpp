/*
 * Shared machinery for the end-to-end install tests. Once per suite, a reference service and a
 * private runtime folder are started, and the environment is set so that the wizard runs offscreen
 * with its profile, runtime and home inside that folder. Each test's constructor switches its
 * machine's connection on, makes it trust the service and gives it mail clients. install writes an
 * answer file, runs SetupZI on it, collects the message ids it printed and checks that no browser
 * traces remain. expectInstalled then compares the registry, the installed files, the links, the
 * mail account and the started programs with what the account should produce.
 */
#include "UnattendedInstallTest.h"

#include "config/CredentialText.h"
#include "config/MessageBoxIds.h"
#include "config/ProductSettings.h"
#include "install/SpecialFolderPath.h"
#include "machine/MachineProfile.h"
#include "support/LinkInfo.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace zrv::test {

// The service is made first, because the profile path below is taken from its data folder.
void UnattendedInstallTest::SetUpTestSuite()
{
    s_service = std::make_unique<ServiceProcess>();
    s_runtime = std::make_unique<QTemporaryDir>();
    qputenv("ZRV_PROFILE",
            (service().dataDir() + QStringLiteral("/effective-profile.ini")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Points the runtime folder at the suite's temporary folder, where install() looks for
    // leftover zorva-browser-* entries.
    qputenv("XDG_RUNTIME_DIR", s_runtime->path().toUtf8());
    // A home of the suite's own, to see that the wizard leaves nothing in it.
    QDir(s_runtime->path()).mkdir(QStringLiteral("home"));
    qputenv("HOME", (s_runtime->path() + QStringLiteral("/home")).toUtf8());
}

void UnattendedInstallTest::TearDownTestSuite()
{
    // The next suite's service reads the profile too: this one's goes with its data.
    qunsetenv("ZRV_PROFILE");
    // The service goes before the runtime folder that its clients' environment points into.
    s_service.reset();
    s_runtime.reset();
}

UnattendedInstallTest::UnattendedInstallTest()
{
    m_machine.machine().profile().setValue(QString::fromLatin1(MachineProfile::Connection),
                                           QStringLiteral("on"));
    service().trustOn(m_machine.machine());
    // The mail clients a Windows machine comes with, which the success page opens.
    EXPECT_EQ(runBuilt("zrv-machine", {QStringLiteral("mail-clients"),
                                       service().dataDir() + QStringLiteral("/setup/files")})
                  .exitCode,
              0);
}

// Static, and given its own root rather than the test's machine. The && chain stops at the first
// step that exits non-zero, and the steps run in order: init, then trust the service's CA file,
// then the mail clients.
bool UnattendedInstallTest::makeMachine(const QString& root)
{
    const QStringList machine = {QStringLiteral("--machine"), root};
    return runBuilt("zrv-machine", machine + QStringList{QStringLiteral("init")}).exitCode == 0 &&
           runBuilt("zrv-machine",
                    machine + QStringList{QStringLiteral("trust"), service().caFile()})
                   .exitCode == 0 &&
           runBuilt("zrv-machine",
                    machine + QStringList{QStringLiteral("mail-clients"),
                                          service().dataDir() + QStringLiteral("/setup/files")})
                   .exitCode == 0;
}

// Asks zrv-service to print the effective profile and takes the setupHost line from its output.
// The multiline option lets ^ and $ match any line, not only the whole text.
QString UnattendedInstallTest::setupUrl()
{
    const ProgramResult profile =
        runBuilt("zrv-service", {QStringLiteral("profile"), QStringLiteral("--profile"),
                                 service().dataDir() + QStringLiteral("/effective-profile.ini")});
    static const QRegularExpression host(QStringLiteral("^setupHost=(.*)$"),
                                         QRegularExpression::MultilineOption);
    return service().url(host.match(profile.outText()).captured(1)) +
           QStringLiteral("/app/zorvainside/");
}

UnattendedInstallTest::Run UnattendedInstallTest::install(const QByteArray& answers, int timeoutMs)
{
    // The answer file lives in the test's own folder and is truncated on each call, so a second
    // install in one test replaces the answers.
    const QString path = m_files.filePath(QStringLiteral("answers.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(answers);
    file.close();
    Run run;
    run.result = ::zrv::test::run(builtProgram("SetupZI"), {QStringLiteral("--answers"), path}, {},
                                  timeoutMs);
    // For "SetupZI: message Frmsignup.msgBoxAccountNotFound: ...", this captures
    // "Frmsignup.msgBoxAccountNotFound", and the matches keep output order.
    static const QRegularExpression message(QStringLiteral("^SetupZI: message ([^:]*):"),
                                            QRegularExpression::MultilineOption);
    for (auto match = message.globalMatch(run.result.outText()); match.hasNext();)
        run.messageIds << match.next().captured(1);
    // A box that an answer file could not name could not be answered either.
    for (const QString& id : run.messageIds)
        EXPECT_TRUE(setup::isMessageBoxId(id)) << id.toStdString();
    // Whatever the browser wrote went to the run's private folder, gone with the run.
    EXPECT_EQ(QDir(s_runtime->path())
                  .entryList({QStringLiteral("zorva-browser-*")}, QDir::AllEntries | QDir::Hidden),
              QStringList());
    // The home folder made in SetUpTestSuite must not gain a .pki folder.
    EXPECT_FALSE(QDir(s_runtime->path()).exists(QStringLiteral("home/.pki")));
    return run;
}

namespace {

// Ends in a backslash, so file names can be appended directly.
const QString InstallFolder = QStringLiteral("C:\\Program Files\\zorva\\");

} // namespace

std::filesystem::path UnattendedInstallTest::hostPath(const QString& windowsPath)
{
    return m_machine.machine().mapPath(windowsPath);
}

QStringList UnattendedInstallTest::linksIn(const QString& windowsFolder)
{
    // Only .lnk files directly inside the folder, sorted by name.
    return QDir(QString::fromStdString(hostPath(windowsFolder).string()))
        .entryList({QStringLiteral("*.lnk")}, QDir::Files, QDir::Name);
}

void UnattendedInstallTest::expectInstalled(const Account& account)
{
    SCOPED_TRACE(account.address.toStdString());
    const auto product = [](const char* name) {
        return registryValue(HKEY_CURRENT_USER, setup::ProductKey, QLatin1String(name));
    };
    const QString language = account.language.toLower();
    // Each value's expected type and text; DWORDs compare through valueText's decimal form, and
    // OutlookTB follows payingOption.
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
        // A missing value ends the whole check, since the lines after it would read from nullopt.
        ASSERT_TRUE(value) << v.name;
        EXPECT_EQ(value->type, v.type) << v.name;
        EXPECT_EQ(valueText(*value), v.text) << v.name;
    }
    // The credentials are kept protected and reveal to what was typed.
    for (const auto& [name, typed] :
         {std::pair{"EmailUser", account.address}, std::pair{"PassUser", account.password}}) {
        const auto value = product(name);
        ASSERT_TRUE(value) << name;
        // The stored text must differ from what was typed, yet revealCredential must turn it back
        // into exactly that.
        EXPECT_NE(valueText(*value), typed);
        EXPECT_EQ(setup::revealCredential(valueText(*value)), typed) << name;
    }
    const auto run = registryValue(HKEY_CURRENT_USER, setup::RunKey, QStringLiteral("zorvaInside"));
    ASSERT_TRUE(run);
    EXPECT_EQ(valueText(*run), u'"' + InstallFolder + QStringLiteral("Zrv_SysTray.exe\""));
    const auto uninstall =
        registryValue(HKEY_LOCAL_MACHINE, setup::UninstallKey, QStringLiteral("UninstallString"));
    ASSERT_TRUE(uninstall);
    EXPECT_EQ(valueText(*uninstall), u'"' + InstallFolder + QStringLiteral("uninstall.exe\""));

    // The release's files, whole.
    const ProgramResult descriptor = service().curl({setupUrl() + QStringLiteral("oi_setup.xml")});
    // The language is lower-cased here to match the descriptor's element names, which
    // descriptorFiles compares exactly.
    const QMap<QString, QString> files = descriptorFiles(descriptor.out, language, account.type);
    EXPECT_GE(files.size(), 5);
    // Each listed file must exist under the install folder with the descriptor's hash; a missing
    // file hashes to empty text and fails.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        EXPECT_EQ(fileSha256(hostPath(InstallFolder + it.key())), it.value())
            << it.key().toStdString();

    // Programs menu: the group with the tray program and the uninstaller.
    const QString programs = setup::specialFolderPath(2);
    const QStringList groups = QDir(QString::fromStdString(hostPath(programs).string()))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList targets;
    for (const QString& group : groups)
        for (const QString& link : linksIn(programs + group))
            targets << readLink(hostPath(programs + group + u'\\' + link))["Local path"];
    EXPECT_TRUE(targets.contains(InstallFolder + QStringLiteral("Zrv_SysTray.exe")))
        << targets.join(u' ').toStdString();
    EXPECT_TRUE(targets.contains(InstallFolder + QStringLiteral("uninstall.exe")))
        << targets.join(u' ').toStdString();

    // Desktop: the tray program, and the online drive for a paying account.
    const QString desktop = setup::specialFolderPath(0);
    const QStringList desktopLinks = linksIn(desktop);
    // Two links for a paying account and one otherwise, exactly one of which points at the tray
    // program.
    EXPECT_EQ(desktopLinks.size(), account.payingOption ? 2 : 1)
        << desktopLinks.join(u' ').toStdString();
    int trayLinks = 0;
    for (const QString& link : desktopLinks) {
        const LinkReading reading = readLink(hostPath(desktop + link));
        EXPECT_TRUE(reading.ok) << reading.report.toStdString();
        // The comparison adds 1 for each link to the tray program.
        trayLinks += reading["Local path"] == InstallFolder + QStringLiteral("Zrv_SysTray.exe");
    }
    EXPECT_EQ(trayLinks, 1);
    // Compares with exactly 1, while the mail-account check below treats any non-zero option as
    // paying.
    EXPECT_EQ(std::filesystem::exists(hostPath(InstallFolder + QStringLiteral("myedrive.lnk"))),
              account.payingOption == 1);

    // The mail account, for a paying account (its option is on by default).
    const auto mailUser = registryValue(
        HKEY_CURRENT_USER,
        QStringLiteral("Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001"),
        QStringLiteral("HTTPMail User Name"));
    // The account exists only for a paying account, and then it holds the typed address.
    EXPECT_EQ(mailUser.has_value(), account.payingOption != 0);
    if (mailUser) {
        EXPECT_EQ(valueText(*mailUser), account.address);
    }

    // The tray program was started, hidden; the wizard does not wait for it to begin.
    EXPECT_TRUE(waitFor(
        [this] {
            for (const QStringList& started : startedPrograms(m_machine.machine()))
                if (started.value(0) == QLatin1String("Zrv_SysTray.exe") &&
                    started.value(2) == u'0')
                    return true;
            return false;
        },
        10000));
}

} // namespace zrv::test
