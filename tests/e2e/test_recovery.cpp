#include "UnattendedInstallTest.h"
#include "machine/InstallJournal.h"
#include "machine/InstanceLock.h"
#include "process/MachineProcesses.h"
#include "support/LockHolder.h"
#include "support/MachineSnapshot.h"
#include "support/QtPrinters.h"
#include "support/WaitFor.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

namespace zrv::test {
namespace {

const QByteArray Anna = "[Wizard]\nLanguage = English\nAccount = existing\n"
                        "[Existing]\nAddress = anna@zorva.co.uk\nPassword = anna-free-2004\n";
// A run that the service turns down once its language page has changed the machine.
const QByteArray WrongPassword = "[Wizard]\nLanguage = English\nAccount = existing\n"
                                 "[Existing]\nAddress = anna@zorva.co.uk\nPassword = not-annas\n"
                                 "[Messages]\nFrmsignup.msgBoxAccountNotFound = ok\n";

class Recovery : public UnattendedInstallTest
{
protected:
    qsizetype journalRecords()
    {
        QFile file(QString::fromStdString(
            m_machine.machine()
                .mapPath(InstallJournal::Folder + QStringLiteral("\\zorva-journal.txt"))
                .string()));
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    }

    // Starts an installation in setup and returns once the journal has grown by records;
    // false when the run ended first.
    bool installUntil(QProcess& setup, qsizetype records, const QByteArray& answers = Anna)
    {
        const qsizetype start = journalRecords();
        const QString path = m_answers.filePath(QStringLiteral("answers.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(answers);
        file.close();
        setup.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        setup.setStandardOutputFile(QProcess::nullDevice());
        setup.start(builtProgram("SetupZI"), {QStringLiteral("--answers"), path});
        if (!setup.waitForStarted())
            return false;
        waitFor(
            [&] {
                return journalRecords() - start >= records || setup.state() != QProcess::Running;
            },
            120000);
        return setup.state() == QProcess::Running;
    }

    // Starts an installation and kills it, as a power cut would, once the journal has
    // grown by records; false when the run ended first.
    bool installKilledAfter(qsizetype records)
    {
        QProcess setup;
        const bool killed = installUntil(setup, records);
        ::kill(pid_t(setup.processId()), SIGKILL);
        setup.waitForFinished();
        // What it started (a registration) ends by itself, as after a power cut nothing would run.
        waitFor([] { return machineProcessSnapshot().isEmpty(); }, 6000);
        return killed;
    }

    ProgramResult uninstall()
    {
        return runBuilt("zrv-machine", {QStringLiteral("run"),
                                        QStringLiteral("C:\\Program Files\\zorva\\uninstall.exe"),
                                        QStringLiteral("/S")});
    }

    // The journal records of a whole installation, on a machine of its own.
    qsizetype wholeRunRecords()
    {
        const QString root = m_answers.filePath(QStringLiteral("measuring"));
        const QString answers = m_answers.filePath(QStringLiteral("measuring.ini"));
        QFile file(answers);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(Anna);
        file.close();
        if (!makeMachine(root) ||
            run(builtProgram("SetupZI"),
                {QStringLiteral("--machine"), root, QStringLiteral("--answers"), answers}, {},
                300000)
                    .exitCode != 0)
            return 0;
        const Machine measured(root.toStdString());
        QFile journal(QString::fromStdString(
            measured.mapPath(InstallJournal::Folder + QStringLiteral("\\zorva-journal.txt"))
                .string()));
        return journal.open(QIODevice::ReadOnly) ? journal.readAll().count('\n') : 0;
    }

    QTemporaryDir m_answers;
};

// Killed at points spread over the whole run, by the journal's length: the next start
// undoes what the killed one did and says so, and then an installation succeeds.
TEST_F(Recovery, EachStartAfterAKillUndoesTheKilledRun)
{
    const MachineSnapshot fresh = MachineSnapshot::of(m_machine.machine());
    const qsizetype whole = wholeRunRecords();
    ASSERT_GT(whole, 40);

    constexpr int Points = 20;
    for (int point = 1; point <= Points; ++point) {
        const qsizetype records = 2 + (whole - 4) * point / (Points + 1);
        SCOPED_TRACE(records);
        ASSERT_TRUE(installKilledAfter(records)) << "the run ended before its record " << records;
        const Run next = install(WrongPassword);
        EXPECT_EQ(next.messageIds.value(0), QStringLiteral("SetupZI.recovered"))
            << next.messageIds.join(u' ').toStdString();
        EXPECT_EQ(MachineSnapshot::of(m_machine.machine()).differencesFrom(fresh), QString());
    }
    const Run last = install(Anna);
    ASSERT_EQ(last.result.exitCode, 0) << last.result.errText().toStdString();
    expectInstalled({QStringLiteral("English"), QStringLiteral("anna@zorva.co.uk"),
                     QStringLiteral("anna-free-2004"), QStringLiteral("FREE"), 0});
}

// Killed at points spread over the run, the last just before its commit: the next start
// undoes the killed run and installs, in that same start; the uninstaller then leaves the
// machine as it was.
TEST_F(Recovery, AStartAfterAKillRecoversAndInstalls)
{
    const MachineSnapshot fresh = MachineSnapshot::of(m_machine.machine());
    const qsizetype whole = wholeRunRecords();
    ASSERT_GT(whole, 40);

    for (const qsizetype records : {qsizetype(3), whole / 3, 2 * whole / 3, whole - 5}) {
        SCOPED_TRACE(records);
        ASSERT_TRUE(installKilledAfter(records)) << "the run ended before its record " << records;
        const Run next = install(Anna);
        ASSERT_EQ(next.result.exitCode, 0) << next.result.errText().toStdString();
        EXPECT_EQ(next.messageIds.value(0), QStringLiteral("SetupZI.recovered"))
            << next.messageIds.join(u' ').toStdString();
        expectInstalled({QStringLiteral("English"), QStringLiteral("anna@zorva.co.uk"),
                         QStringLiteral("anna-free-2004"), QStringLiteral("FREE"), 0});
        const ProgramResult uninstalled = uninstall();
        EXPECT_EQ(uninstalled.exitCode, 0) << uninstalled.errText().toStdString();
        EXPECT_EQ(MachineSnapshot::of(m_machine.machine()).differencesFrom(fresh), QString());
    }
}

// The user's own files in the folder the product goes to survive a run undone after a
// kill, and an uninstall.
TEST_F(Recovery, TheUsersFilesInTheProductsFolderStay)
{
    const std::filesystem::path folder =
        m_machine.machine().mapPath(QStringLiteral("C:\\Program Files\\zorva"));
    std::filesystem::create_directories(folder / "photos");
    for (const char* name : {"thesis.doc", "photos/a.jpg"}) {
        QFile own(QString::fromStdString((folder / name).string()));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write(QByteArray("the user's own ") + name);
    }
    const MachineSnapshot users = MachineSnapshot::of(m_machine.machine());

    ASSERT_TRUE(installKilledAfter(wholeRunRecords() * 2 / 3));
    EXPECT_EQ(install(WrongPassword).messageIds.value(0), QStringLiteral("SetupZI.recovered"));
    EXPECT_EQ(MachineSnapshot::of(m_machine.machine()).differencesFrom(users), QString());

    ASSERT_EQ(install(Anna).result.exitCode, 0);
    EXPECT_EQ(uninstall().exitCode, 0);
    EXPECT_EQ(MachineSnapshot::of(m_machine.machine()).differencesFrom(users), QString());
}

// One program at a time changes the installation: the uninstaller started while the
// wizard's run is open changes nothing and says why; the run then ends whole, and the
// uninstaller run after it takes both installations off.
TEST_F(Recovery, TheUninstallerWaitsForTheWizardsRun)
{
    const MachineSnapshot fresh = MachineSnapshot::of(m_machine.machine());
    ASSERT_EQ(install(Anna).result.exitCode, 0);
    QProcess setup;
    ASSERT_TRUE(
        installUntil(setup, 3, Anna + "[Messages]\nFrmSelectLanguage.alreadyInstalled = yes\n"));
    const ProgramResult uninstalled = uninstall();
    EXPECT_EQ(uninstalled.exitCode, 1);
    EXPECT_TRUE(uninstalled.errText().contains(QStringLiteral("its setup is running")))
        << uninstalled.errText().toStdString();
    ASSERT_TRUE(setup.waitForFinished(300000));
    EXPECT_EQ(setup.exitCode(), 0);
    EXPECT_EQ(uninstall().exitCode, 0);
    EXPECT_EQ(MachineSnapshot::of(m_machine.machine()).differencesFrom(fresh), QString());
}

// And the wizard started while the uninstaller runs changes nothing and says why.
TEST_F(Recovery, TheWizardWaitsForTheUninstaller)
{
    const MachineSnapshot fresh = MachineSnapshot::of(m_machine.machine());
    LockHolder uninstaller(m_machine.root(), {InstallationLock});
    ASSERT_EQ(uninstaller.line(), QStringLiteral("held"));
    const Run run = install(Anna);
    EXPECT_EQ(run.result.exitCode, 1);
    EXPECT_TRUE(run.messageIds.value(0).endsWith(QLatin1String(".uninstallRunning")))
        << run.messageIds.join(u' ').toStdString();
    EXPECT_EQ(MachineSnapshot::of(m_machine.machine()).differencesFrom(fresh), QString());
}

} // namespace
} // namespace zrv::test
