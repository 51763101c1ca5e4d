#include "UnattendedInstallTest.h"
#include "config/ProductSettings.h"
#include "machine/InstallJournal.h"
#include "registry/RegistryStore.h"
#include "shell/ShellLinkFormat.h"
#include "support/MachineSnapshot.h"
#include "support/QtPrinters.h"
#include "support/SmallDisk.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace zrv::test {
namespace {

const QByteArray Anna = "[Wizard]\nLanguage = English\nAccount = existing\n"
                        "[Existing]\nAddress = anna@zorva.co.uk\nPassword = anna-free-2004\n";

class FullDisk : public UnattendedInstallTest
{
protected:
    // A fresh machine on the disk.
    bool makeMachine(const SmallDisk& disk)
    {
        return UnattendedInstallTest::makeMachine(disk.machine());
    }

    ProgramResult installOn(const SmallDisk& disk)
    {
        const QString answers = m_answers.filePath(QStringLiteral("answers.ini"));
        QFile file(answers);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(Anna);
        file.close();
        return run(
            builtProgram("SetupZI"),
            {QStringLiteral("--machine"), disk.machine(), QStringLiteral("--answers"), answers}, {},
            300000);
    }

    QTemporaryDir m_answers;
};

// Whatever room the disk leaves, the run either installs the whole product or ends
// non-zero with the machine as before: never a success with values or links missing.
TEST_F(FullDisk, EndsWholeOrLeavesTheMachineAsBefore)
{
    qint64 freshKib = 0;
    qint64 installedKib = 0;
    {
        SmallDisk roomy(256 * 1024);
        if (!roomy.mounted())
            GTEST_SKIP() << "no memory file system can be mounted here";
        ASSERT_TRUE(makeMachine(roomy));
        freshKib = roomy.usedKib();
        ASSERT_EQ(installOn(roomy).exitCode, 0);
        installedKib = roomy.usedKib();
    }
    constexpr int Steps = 12;
    int succeeded = 0;
    int failed = 0;
    for (int step = 0; step <= Steps; ++step) {
        // From a disk that barely takes the machine (its registry needs room to change)
        // to one with room for the whole installation and the room a run keeps for undoing.
        const qint64 kib =
            freshKib + 256 +
            (installedKib - freshKib + InstallJournal::ReserveBytes / 1024 + 256) * step / Steps;
        SCOPED_TRACE(kib);
        SmallDisk disk(kib);
        ASSERT_TRUE(disk.mounted());
        ASSERT_TRUE(makeMachine(disk));
        const MachineSnapshot before = MachineSnapshot::ofRoot(disk.machine().toStdString());
        const ProgramResult result = installOn(disk);
        const MachineSnapshot after = MachineSnapshot::ofRoot(disk.machine().toStdString());
        if (result.exitCode != 0) {
            ++failed;
            EXPECT_EQ(result.exitCode, 1) << result.errText().toStdString();
            EXPECT_EQ(after.differencesFrom(before), QString());
            // Whichever step ran out of room, the user is told that the disk is full.
            const QString shown = result.outText() + result.errText();
            EXPECT_TRUE(shown.contains(QLatin1String("The disk C: is full")) &&
                        shown.contains(QLatin1String("needs at least")))
                << shown.toStdString();
            for (const char* misreading : {"don't have the rights", "connected to the Internet",
                                           "Failure writing output", "does not match its sha256"})
                EXPECT_FALSE(shown.contains(QLatin1String(misreading))) << misreading;
            // Nothing said it was installed, and nothing installed was started.
            EXPECT_FALSE(result.outText().contains(QLatin1String("FrmSuccess.notDone")));
            QFile started(QString::fromStdString(
                Machine(disk.machine().toStdString())
                    .mapPath(QStringLiteral("C:\\WINDOWS\\Temp\\started.log"))
                    .string()));
            const QByteArray starts = started.open(QIODevice::ReadOnly) ? started.readAll() : "";
            for (const char* program : {"Zrv_SysTray.exe", "msimn", "outlook"})
                EXPECT_FALSE(starts.contains(program)) << program;
            continue;
        }
        ++succeeded;
        Machine machine(disk.machine().toStdString());
        QList<RegValue> values;
        ASSERT_EQ(machine.registry().enumValues(HKEY_CURRENT_USER, setup::ProductKey, values),
                  ERROR_SUCCESS);
        EXPECT_EQ(values.size(), 18);
        RegValue run;
        EXPECT_EQ(machine.registry().queryValue(HKEY_CURRENT_USER, setup::RunKey,
                                                QStringLiteral("zorvaInside"), run),
                  ERROR_SUCCESS);
        for (auto it = after.files.cbegin(); it != after.files.cend(); ++it) {
            const bool webFolderLink = it.key().contains(QLatin1String("/zorva/"));
            if (it.key().endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive) && !webFolderLink) {
                EXPECT_TRUE(isShellLink(it.value())) << it.key().toStdString();
            }
        }
    }
    // The table reaches both ends: disks too small, and one with room enough.
    EXPECT_GT(failed, 0);
    EXPECT_GT(succeeded, 0);
}

} // namespace
} // namespace zrv::test
