#include "support/TestMachine.h"
#include "support/WaitFor.h"

#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace zrv::test {
namespace {

QString setupProgram()
{
    return QString::fromStdString((TestMachine::binaryDir() / "SetupZI").string());
}

// True while some process holds the program's lock on the machine at root.
bool wizardRunsOn(const std::filesystem::path& root)
{
    const int fd = ::open((root / ".lock-SetupZI").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// The wizard on a machine, on the offscreen screen; stopped at the end of the test.
class Wizard
{
public:
    explicit Wizard(const std::filesystem::path& root)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ZRV_MACHINE"), QString::fromStdString(root.string()));
        // Qt's own notes on a bare environment would break the silence asked of a second start.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_process.setProcessEnvironment(environment);
        m_process.start(setupProgram(), {});
    }
    ~Wizard()
    {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
    QProcess& process() { return m_process; }

private:
    QTemporaryDir m_runtime;
    QProcess m_process;
};

TEST(SetupProgram, RunsOncePerMachine)
{
    TestMachine first;
    Wizard running(first.root());
    ASSERT_TRUE(waitFor([&] { return wizardRunsOn(first.root()); }))
        << running.process().readAllStandardError().constData();

    // A second start on the same machine ends at once, without a word.
    Wizard second(first.root());
    ASSERT_TRUE(second.process().waitForFinished(30000));
    EXPECT_EQ(second.process().exitCode(), 3);
    EXPECT_EQ(second.process().readAllStandardOutput(), QByteArray());
    EXPECT_EQ(second.process().readAllStandardError(), QByteArray());

    // Another machine has a wizard of its own.
    TestMachine other;
    Wizard elsewhere(other.root());
    EXPECT_TRUE(waitFor([&] { return wizardRunsOn(other.root()); }));
    EXPECT_TRUE(wizardRunsOn(first.root()));
}

TEST(SetupProgram, WithoutADisplaySaysSoAndNamesTheMachine)
{
    TestMachine machine;
    QProcess wizard;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "ZRV_MACHINE"})
        environment.remove(QString::fromLatin1(name));
    wizard.setProcessEnvironment(environment);
    wizard.start(setupProgram(),
                 {QStringLiteral("--machine"), QString::fromStdString(machine.root().string())});
    ASSERT_TRUE(wizard.waitForFinished(30000));
    EXPECT_EQ(wizard.exitCode(), 1);
    const QString error = QString::fromUtf8(wizard.readAllStandardError());
    EXPECT_TRUE(error.contains(QLatin1String("needs a display"))) << qPrintable(error);
    EXPECT_TRUE(error.contains(QString::fromStdString(machine.root().string())))
        << qPrintable(error);
    EXPECT_FALSE(wizardRunsOn(machine.root()));
}

TEST(SetupProgram, RefusesAFolderThatHoldsNoMachine)
{
    QTemporaryDir empty;
    QProcess wizard;
    wizard.start(setupProgram(), {QStringLiteral("--machine"), empty.path()});
    ASSERT_TRUE(wizard.waitForFinished(30000));
    EXPECT_EQ(wizard.exitCode(), 1);
    EXPECT_TRUE(wizard.readAllStandardError().contains("no machine at"));
}

} // namespace
} // namespace zrv::test
