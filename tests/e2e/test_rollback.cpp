#include "ServiceProfile.h"
#include "UnattendedInstallTest.h"
#include "machine/InstallJournal.h"
#include "net/TrustedRoots.h"
#include "support/MachineSnapshot.h"
#include "support/QtPrinters.h"
#include "support/ReleaseKey.h"
#include "support/WaitFor.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

namespace zrv::test {
namespace {

const QByteArray Anna = "[Wizard]\nLanguage = English\nAccount = existing\n"
                        "[Existing]\nAddress = anna@zorva.co.uk\nPassword = anna-free-2004\n";
const QByteArray AnnaAgain = Anna + "[Messages]\nFrmSelectLanguage.alreadyInstalled = yes\n";

// Points the wizard at another service, or another profile, for the test's lifetime.
class ProfileOf
{
public:
    explicit ProfileOf(const ServiceProcess& service)
        : ProfileOf(service.dataDir() + QStringLiteral("/effective-profile.ini"))
    {
    }
    explicit ProfileOf(const QString& profile) : m_previous(qgetenv("ZRV_PROFILE"))
    {
        qputenv("ZRV_PROFILE", QFile::encodeName(profile));
    }
    ~ProfileOf() { qputenv("ZRV_PROFILE", m_previous); }

private:
    QByteArray m_previous;
};

class Rollback : public UnattendedInstallTest
{
protected:
    MachineSnapshot snapshot() { return MachineSnapshot::of(m_machine.machine()); }

    void expectAsBefore(const MachineSnapshot& before)
    {
        EXPECT_EQ(snapshot().differencesFrom(before), QString());
    }

    // After a run that was undone, the machine takes a whole installation.
    void expectInstallSucceeds()
    {
        const Run run = install(Anna);
        ASSERT_EQ(run.result.exitCode, 0) << run.result.errText().toStdString();
        expectInstalled({QStringLiteral("English"), QStringLiteral("anna@zorva.co.uk"),
                         QStringLiteral("anna-free-2004"), QStringLiteral("FREE"), 0});
    }

    std::filesystem::path journalFile()
    {
        return m_machine.machine().mapPath(InstallJournal::Folder +
                                           QStringLiteral("\\zorva-journal.txt"));
    }
};

// A stop is a stop: the second run on an installed machine, answered by nobody, ends
// there and undoes what its language page had done.
TEST_F(Rollback, ASecondRunThatIsNotAnsweredLeavesTheMachineAsItWas)
{
    ASSERT_EQ(install(Anna).result.exitCode, 0);
    const MachineSnapshot installed = snapshot();
    const Run run = install(Anna);
    EXPECT_EQ(run.result.exitCode, 1) << run.result.errText().toStdString();
    EXPECT_TRUE(run.result.errText().contains(
        QStringLiteral("no answer for message FrmSelectLanguage.alreadyInstalled")))
        << run.result.errText().toStdString();
    EXPECT_EQ(run.messageIds, QStringList{QStringLiteral("FrmSelectLanguage.alreadyInstalled")});
    expectAsBefore(installed);
}

// A mail applet that the machine names but does not have stops the run at the
// install options; everything before it is undone.
TEST_F(Rollback, AMessageThatEndsTheInstallRunUndoesIt)
{
    ASSERT_EQ(runBuilt("zrv-machine", {"reg", "add", "HKCU\\Control Panel\\MMCPL", "/v",
                                       "mlcfg32.cpl", "/d", "C:\\Nowhere\\mlcfg32.cpl", "/f"})
                  .exitCode,
              0);
    const MachineSnapshot before = snapshot();
    const Run run = install(Anna);
    EXPECT_EQ(run.result.exitCode, 1) << run.result.errText().toStdString();
    EXPECT_TRUE(run.result.errText().contains(
        QStringLiteral("no answer for message frmSetup.outlookProfile")))
        << run.result.errText().toStdString();
    EXPECT_TRUE(run.messageIds.endsWith(QStringLiteral("SetupZI.rolledBack")))
        << run.messageIds.join(u' ').toStdString();
    expectAsBefore(before);
}

// What the service does to the release's files, and the run that it fails.
struct ServiceFault
{
    const char* name;
    const char* fault;
};

class FaultyService : public Rollback, public ::testing::WithParamInterface<ServiceFault>
{
protected:
    // A run against a service of the suite's authority that has the parameter's fault.
    Run installWithFault()
    {
        ServiceProcess faulty({QStringLiteral("--fault"), QString::fromLatin1(GetParam().fault)},
                              {}, &service());
        EXPECT_TRUE(faulty.running());
        const ProfileOf profile(faulty);
        return install(Anna);
    }
};

TEST_P(FaultyService, LeavesTheMachineAsBeforeAndTheNextInstallWhole)
{
    const MachineSnapshot before = snapshot();
    {
        const Run run = installWithFault();
        EXPECT_EQ(run.result.exitCode, 1) << run.result.errText().toStdString();
        EXPECT_TRUE(run.messageIds.contains(QStringLiteral("frmSetup.installFailed")))
            << run.messageIds.join(u' ').toStdString();
        EXPECT_TRUE(run.messageIds.endsWith(QStringLiteral("SetupZI.rolledBack")));
    }
    expectAsBefore(before);
    expectInstallSucceeds();
}

INSTANTIATE_TEST_SUITE_P(
    ReleaseFiles, FaultyService,
    ::testing::Values(
        ServiceFault{"NotFound", "/app/zorvainside/files/Zrv_SysTray.exe:status=404"},
        ServiceFault{"ServerError", "/app/zorvainside/files/uninstall.ico:status=500"},
        ServiceFault{"CutShort", "/app/zorvainside/files/Zrv_SysTray.exe:cut"},
        // Past its deadline: a minute and the file's size at the floor rate.
        ServiceFault{"Trickling", "/app/zorvainside/files/Zrv_SysTray.exe:rate=1"},
        // A man in the middle: one byte of the file differs from its digest.
        ServiceFault{"OneByteChanged", "/app/zorvainside/files/Zrv_SysTray.exe:flip=100"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a man in the middle does to the release, refused before anything of it is read:
// the run ends with a message that says why, and nothing of it stays.
class TamperedRelease : public FaultyService
{
};

TEST_P(TamperedRelease, IsRefusedAndLeavesTheMachineAsBefore)
{
    const MachineSnapshot before = snapshot();
    {
        const Run run = installWithFault();
        EXPECT_EQ(run.result.exitCode, 1) << run.result.errText().toStdString();
        EXPECT_TRUE(
            run.messageIds.startsWith(QStringLiteral("FrmSelectLanguage.descriptorRefused")))
            << run.messageIds.join(u' ').toStdString();
        EXPECT_TRUE((run.result.outText() + run.result.errText())
                        .contains(QStringLiteral("The release cannot be trusted")))
            << run.result.outText().toStdString();
    }
    expectAsBefore(before);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptor, TamperedRelease,
    ::testing::Values(ServiceFault{"OneByteChanged", "/app/zorvainside/oi_setup.xml:flip=200"},
                      ServiceFault{"SignatureRemoved",
                                   "/app/zorvainside/oi_setup.xml.sig:status=404"},
                      ServiceFault{"SignatureChanged", "/app/zorvainside/oi_setup.xml.sig:flip=7"}),
    [](const auto& info) { return std::string(info.param.name); });

// A profile that names another release key than the one the service signs with.
TEST_F(Rollback, AReleaseSignedByAnotherKeyIsRefusedAndLeavesTheMachineAsBefore)
{
    QFile effective(service().dataDir() + QStringLiteral("/effective-profile.ini"));
    ASSERT_TRUE(effective.open(QIODevice::ReadOnly));
    QByteArray text = effective.readAll();
    const qsizetype key = text.indexOf("releaseKey=");
    ASSERT_GE(key, 0);
    text.replace(key, text.indexOf('\n', key) - key,
                 "releaseKey=" + ReleaseKey('o').publicKey.toBase64());
    QTemporaryDir folder;
    const QString other = folder.filePath(QStringLiteral("other-key.ini"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();

    const MachineSnapshot before = snapshot();
    {
        const ProfileOf profile(other);
        const Run run = install(Anna);
        EXPECT_EQ(run.result.exitCode, 1) << run.result.errText().toStdString();
        EXPECT_TRUE(
            run.messageIds.startsWith(QStringLiteral("FrmSelectLanguage.descriptorRefused")))
            << run.messageIds.join(u' ').toStdString();
    }
    expectAsBefore(before);
}

// A machine that was never told to trust the service's authority refuses it at the first
// request, says so naming the host, and keeps nothing of the run.
TEST_F(Rollback, AMachineThatDoesNotTrustTheServiceRefusesItAndKeepsNothing)
{
    ASSERT_EQ(runBuilt("zrv-machine", {"reg", "delete", "HKLM\\" + TrustedRoots::storeKey(), "/f"})
                  .exitCode,
              0);
    const MachineSnapshot before = snapshot();
    const Run run = install(Anna);
    EXPECT_EQ(run.result.exitCode, 1) << run.result.errText().toStdString();
    EXPECT_TRUE(run.messageIds.startsWith(QStringLiteral("FrmSelectLanguage.untrustedService")))
        << run.messageIds.join(u' ').toStdString();
    EXPECT_TRUE((run.result.outText() + run.result.errText())
                    .contains(QStringLiteral("no trusted connection to ") +
                              ServiceProfile::defaults().setupHost()))
        << run.result.outText().toStdString();
    expectAsBefore(before);
}

// Cancel against the suite's service, which serves the release's files at once: each
// run asks however fast its downloads go; Yes undoes everything, No lets it end whole.
TEST_F(Rollback, CancelDuringTheDownloadsIsAskedEveryTime)
{
    const QByteArray cancel = Anna + "[Install]\nCancel = during-downloads\n[Messages]\n"
                                     "frmSetup.cancelInstall = ";
    const QString question = QStringLiteral("frmSetup.cancelInstall");
    const MachineSnapshot before = snapshot();
    constexpr int Runs = 10;
    for (int i = 0; i < Runs; ++i) {
        SCOPED_TRACE(i);
        const Run run = install(cancel + "yes\n");
        EXPECT_EQ(run.result.exitCode, 2) << run.result.errText().toStdString();
        EXPECT_TRUE(
            run.result.outText().contains(QStringLiteral("SetupZI: cancel the installation")))
            << run.result.outText().toStdString();
        EXPECT_EQ(run.messageIds, (QStringList{question, QStringLiteral("SetupZI.rolledBack")}));
        expectAsBefore(before);
    }
    const Run kept = install(cancel + "no\n");
    ASSERT_EQ(kept.result.exitCode, 0) << kept.result.errText().toStdString();
    EXPECT_EQ(kept.messageIds, QStringList{question});
    expectInstalled({QStringLiteral("English"), QStringLiteral("anna@zorva.co.uk"),
                     QStringLiteral("anna-free-2004"), QStringLiteral("FREE"), 0});
}

// The service goes away while the release's files are fetched.
TEST_F(Rollback, AServiceStoppedMidRunLeavesTheMachineAsBefore)
{
    const MachineSnapshot before = snapshot();
    {
        ServiceProcess dying(
            {QStringLiteral("--fault"),
             QStringLiteral("/app/zorvainside/files/Zrv_SysTray.exe:delay=600000")},
            {}, &service());
        ASSERT_TRUE(dying.running());
        const ProfileOf profile(dying);
        // The run is in the release's files, held by the service, once the descriptor's
        // copy is saved.
        const QString descriptorCopy = QString::fromStdString(
            m_machine.machine().mapPath("C:\\Program Files\\zorva\\oi_setup.xml").string());
        QThread* stopper = QThread::create([&dying, descriptorCopy] {
            waitFor([&descriptorCopy] { return QFile::exists(descriptorCopy); }, 60000);
            ::kill(pid_t(dying.processId()), SIGKILL);
        });
        stopper->start();
        const Run run = install(Anna);
        stopper->wait();
        delete stopper;
        EXPECT_EQ(run.result.exitCode, 1) << run.result.errText().toStdString();
        EXPECT_TRUE(run.messageIds.endsWith(QStringLiteral("SetupZI.rolledBack")));
    }
    expectAsBefore(before);
    expectInstallSucceeds();
}

// The update engine's library cannot be placed (a folder holds its name), so the engine
// cannot be created: the run fails with that cause and is undone, the folder kept.
TEST_F(Rollback, AnEngineThatCannotBeCreatedUndoesTheRun)
{
    const std::filesystem::path blocker =
        m_machine.machine().mapPath("C:\\Program Files\\zorva\\zrv_update.dll");
    std::filesystem::create_directories(blocker);
    const MachineSnapshot before = snapshot();
    const Run run = install(Anna);
    EXPECT_EQ(run.result.exitCode, 1) << run.result.errText().toStdString();
    EXPECT_TRUE(
        run.result.outText().contains(QStringLiteral("The update engine could not be created")))
        << run.result.outText().toStdString();
    EXPECT_TRUE(run.messageIds.endsWith(QStringLiteral("SetupZI.rolledBack")));
    expectAsBefore(before);
    std::filesystem::remove_all(blocker.parent_path());
    expectInstallSucceeds();
}

// A chosen folder whose parents are missing is made, and the product goes there.
TEST_F(Rollback, AChosenFolderIsMadeAndUsed)
{
    const Run run = install(Anna + "[Install]\nFolder = C:\\Programs\\Mail\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.errText().toStdString();
    const auto path =
        registryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Zorva"), QStringLiteral("Path"));
    ASSERT_TRUE(path);
    EXPECT_EQ(valueText(*path), QStringLiteral("C:\\Programs\\Mail\\zorva\\"));
    EXPECT_TRUE(std::filesystem::is_regular_file(
        m_machine.machine().mapPath("C:\\Programs\\Mail\\zorva\\Zrv_SysTray.exe")));
}

} // namespace
} // namespace zrv::test
