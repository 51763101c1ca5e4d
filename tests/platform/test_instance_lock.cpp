/*
 * Checks acquireInstanceLock against LockHolder, a helper process that answers held or busy on its
 * output. The lock is per program name and per machine root: another name or another TestMachine
 * is free. A lock lasts only as long as the holding process, and not as long as the programs that
 * process starts.
 */
#include "machine/InstanceLock.h"
#include "support/LockHolder.h"
#include "support/TestMachine.h"

#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace zrv;

using test::LockHolder;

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
    // With --spawn the holder's next line is "child " followed by the child's pid, which mid(6)
    // strips so the child can be killed at the end.
    const QString child = holder.line();
    ASSERT_TRUE(child.startsWith("child ")) << child.toStdString();
    holder.kill();
    EXPECT_TRUE(acquireInstanceLock(QStringLiteral("SetupZI")));
    ::kill(child.mid(6).toInt(), SIGKILL);
}

TEST(InstanceLock, ANameThatIsNotAPlainFileNameIsRefused)
{
    test::TestMachine tm;
    // Empty, dot and dot-dot names, and names containing a slash, must each throw
    // invalid_argument.
    for (const char* name : {"", ".", "..", "../escape", "a/b"})
        EXPECT_THROW(acquireInstanceLock(QString::fromUtf8(name)), std::invalid_argument) << name;
}
