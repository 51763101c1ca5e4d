#include "UnattendedInstallTest.h"
#include "machine/InstallJournal.h"
#include "machine/InstallLog.h"
#include "support/MachineSnapshot.h"

#include <QFile>

namespace zrv::test {
namespace {

QByteArray example(const char* name)
{
    QFile file(
        QString::fromStdString((TestMachine::sourceDir() / "examples/answers" / name).string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

const QByteArray Again = "\n[Messages]\nFrmSelectLanguage.alreadyInstalled = yes\n";

// The example answer files installed one after the other on a fresh machine; each after
// the first answers that the product is installed already.
struct Installations
{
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
    for (const char* file : GetParam().answerFiles) {
        const Run run = install(example(file) +
                                (file == GetParam().answerFiles.first() ? QByteArray() : Again));
        ASSERT_EQ(run.result.exitCode, 0) << file << ": " << run.result.errText().toStdString();
    }
    ASSERT_NE(MachineSnapshot::of(m_machine.machine()).differencesFrom(m_fresh), QString());

    const ProgramResult uninstalled =
        runBuilt("zrv-machine",
                 {QStringLiteral("run"), QStringLiteral("C:\\Program Files\\zorva\\uninstall.exe"),
                  QStringLiteral("/S")});
    EXPECT_EQ(uninstalled.exitCode, 0) << uninstalled.errText().toStdString();
    EXPECT_EQ(MachineSnapshot::of(m_machine.machine()).differencesFrom(m_fresh), QString());
    QFile log(QString::fromStdString(
        InstallLog::besideJournal(InstallJournal(m_machine.root())).string()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("== uninstall ended with status 0: everything undone"));
}

INSTANTIATE_TEST_SUITE_P(Accounts, Uninstall,
                         ::testing::Values(Installations{"Free", {"existing-free.ini"}},
                                           Installations{
                                               "PremiumOverFree",
                                               {"existing-free.ini", "existing-premium.ini"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zrv::test
