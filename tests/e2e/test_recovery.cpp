#include "UnattendedInstallTest.h"
#include "machine/InstallJournal.h"
#include "process/MachineProcesses.h"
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

    // Starts an installation and kills it, as a power cut would, once the journal has
    // grown by records; false when the run ended first.
    bool installKilledAfter(qsizetype records)
    {
        const qsizetype start = journalRecords();
        const QString answers = m_answers.filePath(QStringLiteral("answers.ini"));
        QFile file(answers);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(Anna);
        file.close();
        QProcess setup;
        setup.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        setup.setStandardOutputFile(QProcess::nullDevice());
        setup.start(builtProgram("SetupZI"), {QStringLiteral("--answers"), answers});
        if (!setup.waitForStarted())
            return false;
        waitFor(
            [&] {
                return journalRecords() - start >= records || setup.state() != QProcess::Running;
            },
            120000);
        const bool killed = setup.state() == QProcess::Running;
        ::kill(pid_t(setup.processId()), SIGKILL);
        setup.waitForFinished();
        // What it started (a registration) ends by itself, as after a power cut nothing would run.
        waitFor([] { return machineProcessSnapshot().isEmpty(); }, 6000);
        return killed;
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

} // namespace
} // namespace zrv::test
