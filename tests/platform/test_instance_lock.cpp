#include "machine/InstanceLock.h"
#include "support/ProgramRun.h"
#include "support/TestMachine.h"

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace zrv;

namespace {

// Another process of the machine at root, holding the program's lock.
class LockHolder
{
public:
    LockHolder(const std::filesystem::path& root, const QStringList& arguments)
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZRV_MACHINE"), QString::fromStdString(root.string()));
        m_process.setProcessEnvironment(environment);
        m_process.start(test::builtProgram("zrv_test_lock_holder"), arguments);
        EXPECT_TRUE(m_process.waitForStarted(30000));
    }
    ~LockHolder() { kill(); }

    // Its next line of output.
    QString line()
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    void kill()
    {
        m_process.kill(); // SIGKILL: the process ends without a word
        m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
};

} // namespace

TEST(InstanceLock, OneProcessAMachineHoldsAProgramsLockUntilItEnds)
{
    test::TestMachine first;
    LockHolder holder(first.root(), {"SetupZI"});
    ASSERT_EQ(holder.line(), "held");
    EXPECT_FALSE(acquireInstanceLock(QStringLiteral("SetupZI")));
    EXPECT_TRUE(acquireInstanceLock(QStringLiteral("zrv-other")));
    {
        test::TestMachine second;
        EXPECT_TRUE(acquireInstanceLock(QStringLiteral("SetupZI")));
        LockHolder onSecond(second.root(), {"SetupZI"});
        EXPECT_EQ(onSecond.line(), "busy");
    }
    holder.kill();
    EXPECT_TRUE(acquireInstanceLock(QStringLiteral("SetupZI")));
    EXPECT_TRUE(acquireInstanceLock(QStringLiteral("SetupZI"))); // already this process's
    LockHolder late(first.root(), {"SetupZI"});
    EXPECT_EQ(late.line(), "busy");
}

TEST(InstanceLock, AProgramStartedByTheHolderDoesNotKeepTheLock)
{
    test::TestMachine tm;
    LockHolder holder(tm.root(), {"SetupZI", "--spawn"});
    ASSERT_EQ(holder.line(), "held");
    const QString child = holder.line();
    ASSERT_TRUE(child.startsWith("child ")) << child.toStdString();
    holder.kill();
    EXPECT_TRUE(acquireInstanceLock(QStringLiteral("SetupZI")));
    ::kill(child.mid(6).toInt(), SIGKILL);
}

TEST(InstanceLock, ANameThatIsNotAPlainFileNameIsRefused)
{
    test::TestMachine tm;
    for (const char* name : {"", ".", "..", "../escape", "a/b"})
        EXPECT_THROW(acquireInstanceLock(QString::fromUtf8(name)), std::invalid_argument) << name;
}
