/*
 * End-to-end checks of the uninstaller that an installation puts on a test machine. Each test
 * first runs one or more unattended installations from the example answer files, then runs the
 * uninstaller and compares the machine with a snapshot taken before the first installation. The
 * snapshot is taken in a member initializer, after the base fixture has built the machine and
 * before the test body starts. UninstallAfterInstalls adds helpers that read the install log
 * beside the journal and count its lines; one test uses that count to kill an uninstall part way
 * through. Another test gathers the accounts' stored secrets from the registry and scans every
 * file left on the machine for them.
 */
#include "UnattendedInstallTest.h"
#include "machine/InstallJournal.h"
#include "machine/InstallLog.h"
#include "support/MachineSnapshot.h"
#include "support/WaitFor.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <cstring>

namespace zrv::test {
namespace {

// Reads an example answer file from the source tree. A file that cannot be opened records a
// failure naming it, but the function still returns what readAll gives, so the test carries on
// with that data.
QByteArray example(const char* name)
{
    QFile file(
        QString::fromStdString((TestMachine::sourceDir() / "examples/answers" / name).string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Appended to each answer file after the first, so the installer is told the product is already
// installed. The leading newline puts the section header on its own line even when the answer file
// does not end in one.
const QByteArray Again = "\n[Messages]\nFrmSelectLanguage.alreadyInstalled = yes\n";

// The example answer files installed one after the other on a fresh machine; each after
// the first answers that the product is installed already.
struct Installations
{
    // Becomes the suffix of the test name through the lambda given to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    QList<const char*> answerFiles;
};

class Uninstall : public UnattendedInstallTest, public ::testing::WithParamInterface<Installations>
{
protected:
    // The machine as it comes, with its mail clients.
    const MachineSnapshot m_fresh = MachineSnapshot::of(m_machine.machine());
};

// The uninstaller the release put on the machine, started as a script would start it,
// leaves the machine as it was before the first installation.
TEST_P(Uninstall, TheInstalledUninstallerLeavesTheMachineAsItWas)
{
    // The first answer file is sent as it is. The check against first() compares pointers, which
    // works because each file comes out of the same list.
    for (const char* file : GetParam().answerFiles) {
        const Run run = install(example(file) +
                                (file == GetParam().answerFiles.first() ? QByteArray() : Again));
        ASSERT_EQ(run.result.exitCode, 0) << file << ": " << run.result.errText().toStdString();
    }
    // The installations must have changed the machine; otherwise the equality checked after the
    // uninstall would prove nothing.
    ASSERT_NE(MachineSnapshot::of(m_machine.machine()).differencesFrom(m_fresh), QString());

    // Runs the installed uninstaller inside the machine with /S, the way a script would start it.
    const ProgramResult uninstalled =
        runBuilt("zrv-machine",
                 {QStringLiteral("run"), QStringLiteral("C:\\Program Files\\zorva\\uninstall.exe"),
                  QStringLiteral("/S")});
    EXPECT_EQ(uninstalled.exitCode, 0) << uninstalled.errText().toStdString();
    // An empty difference text means the machine matches the snapshot taken before the first
    // installation.
    EXPECT_EQ(MachineSnapshot::of(m_machine.machine()).differencesFrom(m_fresh), QString());
    // The uninstall writes its closing status line into the log that sits beside the install
    // journal at the machine root.
    QFile log(QString::fromStdString(
        InstallLog::besideJournal(InstallJournal(m_machine.root())).string()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("== uninstall ended with status 0: everything undone"));
}

// Free runs one installation. PremiumOverFree runs two, and the second gets Again appended. The
// lambda turns each case's name into the test-name suffix, for example "PremiumOverFree".
INSTANTIATE_TEST_SUITE_P(Accounts, Uninstall,
                         ::testing::Values(Installations{"Free", {"existing-free.ini"}},
                                           Installations{
                                               "PremiumOverFree",
                                               {"existing-free.ini", "existing-premium.ini"}}),
                         [](const auto& info) { return std::string(info.param.name); });

class UninstallAfterInstalls : public UnattendedInstallTest
{
protected:
    const MachineSnapshot m_fresh = MachineSnapshot::of(m_machine.machine());

    std::filesystem::path logFile()
    {
        return InstallLog::besideJournal(InstallJournal(m_machine.root()));
    }
    // Counts newline bytes in the log. Gives 0 while the log cannot be opened, for example before
    // anything has written it.
    qsizetype logLines()
    {
        QFile log(QString::fromStdString(logFile().string()));
        return log.open(QIODevice::ReadOnly) ? log.readAll().count('\n') : 0;
    }
    ProgramResult uninstall()
    {
        return runBuilt("zrv-machine", {QStringLiteral("run"),
                                        QStringLiteral("C:\\Program Files\\zorva\\uninstall.exe"),
                                        QStringLiteral("/S")});
    }
};

// An uninstall killed at any point leaves the uninstaller and its Uninstall entry, by
// which it is run again; that run finishes the job.
TEST_F(UninstallAfterInstalls, KilledAtAnyPointItFinishesWhenRunAgain)
{
    // The uninstaller's host path. The test starts it directly as a QProcess so that it holds a
    // process it can kill, which runBuilt does not give it.
    const std::filesystem::path uninstaller =
        m_machine.machine().mapPath(QStringLiteral("C:\\Program Files\\zorva\\uninstall.exe"));
    qsizetype whole = 0;
    // Percent 0 must come first: it runs a complete uninstall and stores in whole how many log
    // lines that writes. Each later round kills the uninstaller after whole * percent / 100 new
    // lines; with whole = 40 and percent = 35 that is 14 lines, after integer division.
    for (const int percent : {0, 5, 35, 65, 80}) {
        SCOPED_TRACE(percent);
        // Each round installs again, because the previous round's second uninstall left the
        // machine fresh.
        ASSERT_EQ(install(example("existing-free.ini")).result.exitCode, 0);
        const qsizetype start = logLines();
        if (percent == 0) { // measures a whole uninstall's lines
            ASSERT_EQ(uninstall().exitCode, 0);
            whole = logLines() - start;
            continue;
        }
        QProcess killed;
        killed.start(QString::fromStdString(uninstaller.string()), {QStringLiteral("/S")});
        ASSERT_TRUE(killed.waitForStarted());
        // Stops waiting when enough new lines have appeared or when the uninstaller has ended by
        // itself, whichever comes first.
        waitFor(
            [&] {
                return logLines() - start >= whole * percent / 100 ||
                       killed.state() != QProcess::Running;
            },
            60000);
        // If the uninstaller finished before reaching the threshold, killing it would test
        // nothing, so the round fails.
        ASSERT_EQ(killed.state(), QProcess::Running) << "it ended first";
        ::kill(pid_t(killed.processId()), SIGKILL);
        // Lets the killed process be reaped before the machine is inspected.
        killed.waitForFinished();

        // The interrupted uninstall must leave both the uninstaller file and its UninstallString,
        // because those are how the uninstall is run again.
        EXPECT_TRUE(std::filesystem::exists(uninstaller));
        const auto entry = registryValue(
            HKEY_LOCAL_MACHINE,
            QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zorva"),
            QStringLiteral("UninstallString"));
        ASSERT_TRUE(entry);
        EXPECT_EQ(valueText(*entry), QStringLiteral("\"C:\\Program Files\\zorva\\uninstall.exe\""));
        // The second run, started the normal way, must finish the job and restore the fresh state.
        const ProgramResult again = uninstall();
        EXPECT_EQ(again.exitCode, 0) << again.errText().toStdString();
        EXPECT_EQ(MachineSnapshot::of(m_machine.machine()).differencesFrom(m_fresh), QString());
    }
}

// After a free account, a premium one over it, and the uninstall, nothing on the machine
// holds either account's stored credentials or password, in any form.
TEST_F(UninstallAfterInstalls, NoEarlierAccountsSecretStays)
{
    // Collects, for both installations, the raw registry bytes of EmailUser and PassUser and their
    // base64 form. It then adds each password as plain bytes, as UTF-8 in base64, and as two-byte
    // UTF-16 units.
    QList<QByteArray> secrets;
    for (const char* file : {"existing-free.ini", "existing-premium.ini"}) {
        // secrets is empty only before the first installation, so only the later installation gets
        // Again.
        const Run run = install(example(file) + (secrets.isEmpty() ? QByteArray() : Again));
        ASSERT_EQ(run.result.exitCode, 0) << file << ": " << run.result.errText().toStdString();
        for (const char* name : {"EmailUser", "PassUser"}) {
            const auto value = registryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\zorva"),
                                             QLatin1String(name));
            ASSERT_TRUE(value) << name;
            secrets << value->data << value->data.toBase64();
        }
    }
    // The UTF-16 form takes strlen * 2 bytes from the QString's buffer, with no terminator. For
    // "anna-free-2004", which has 14 characters, that is 28 bytes.
    for (const char* password : {"anna-free-2004", "ben-max-2004"})
        secrets << QByteArray(password) << QString::fromLatin1(password).toUtf8().toBase64()
                << QByteArray(reinterpret_cast<const char*>(QString::fromLatin1(password).utf16()),
                              qsizetype(std::strlen(password)) * 2);
    ASSERT_EQ(uninstall().exitCode, 0);

    // Walks every file under the machine root recursively, hidden and system files included.
    QDirIterator files(QString::fromStdString(m_machine.root().string()),
                       QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        // The failure message shows each secret in base64 rather than printing its raw bytes.
        for (const QByteArray& secret : secrets)
            EXPECT_FALSE(bytes.contains(secret))
                << path.toStdString() << " holds " << secret.toBase64().toStdString();
    }
}

} // namespace
} // namespace zrv::test
