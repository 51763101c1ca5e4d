/*
 * Checks how processes are tied to a machine: machineProcessSnapshot lists them,
 * terminateMachineProcess and terminateMachineProcessesIn end them, and belongsToMachine and
 * startProgram are checked as well. Each ChildProgram runs a program made by linkedProgram under a
 * given machine root. A process counts as this machine's only when that root names the machine's
 * folder, however it is spelled. Processes under another root, or started from a folder that only
 * resembles the target, must keep running.
 */
#include "machine/Machine.h"
#include "process/MachineProcesses.h"
#include "support/ChildProgram.h"
#include "support/TestMachine.h"
#include "support/WaitFor.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

using namespace zrv;
namespace fs = std::filesystem;

namespace {

// True when the pid appears in a snapshot of the machine's processes.
bool listed(qint64 pid)
{
    for (const ProcessEntry& entry : machineProcessSnapshot())
        if (entry.pid == pid)
            return true;
    return false;
}

// ZRV_MACHINE unset for a while: a machine found without it.
class WithoutMachineVariable
{
public:
    WithoutMachineVariable() : m_value(qgetenv("ZRV_MACHINE")) { qunsetenv("ZRV_MACHINE"); }
    ~WithoutMachineVariable() { qputenv("ZRV_MACHINE", m_value); }

private:
    QByteArray m_value;
};

} // namespace

TEST(MachineProcesses, OnlyTheMachinesOwnProcessesAreListedAndEnded)
{
    test::TestMachine tm;
    const fs::path link = test::linkedProgram(tm.root().parent_path() / "bin", "OUTLOOK.EXE");
    test::ChildProgram ours(link, {"300"}, tm.root());
    test::ChildProgram theirs(link, {"300"}, tm.root().parent_path() / "other");

    EXPECT_TRUE(listed(ours.pid()));
    EXPECT_FALSE(listed(theirs.pid()));
    // A process under another root cannot be ended through this machine: the call returns false,
    // and leftAlone at the end confirms that the process still runs.
    EXPECT_FALSE(terminateMachineProcess(theirs.pid()));
    EXPECT_TRUE(terminateMachineProcess(ours.pid(), 30000));
    // Ended when the call returns: no longer listed, though not reaped yet.
    EXPECT_FALSE(listed(ours.pid()));
    // The child ended by SIGKILL, and ending the same pid again returns false.
    EXPECT_EQ(ours.waitForEnd(), SIGKILL);
    EXPECT_FALSE(terminateMachineProcess(ours.pid()));
    EXPECT_TRUE(theirs.leftAlone());
}

TEST(MachineProcesses, TheRootIsComparedAsAFolderWhateverItsSpelling)
{
    test::TestMachine tm;
    const fs::path alias = tm.root().parent_path() / "alias";
    fs::create_directory_symlink(tm.root(), alias);
    const fs::path link = test::linkedProgram(tm.root().parent_path() / "bin", "Zrv_SysTray.exe");
    // Three spellings of the same folder: through a directory symlink with a trailing separator,
    // with . and .. steps, and relative to the working folder. Each must count as the machine and
    // as its alias, but not as the parent.
    const fs::path spellings[] = {
        alias / "", tm.root() / "." / ".." / "machine",
        tm.root().lexically_relative(fs::current_path()), // against the program's working folder
    };
    for (const fs::path& root : spellings) {
        SCOPED_TRACE(root.string());
        test::ChildProgram program(link, {"300"}, root);
        EXPECT_TRUE(belongsToMachine(program.pid(), tm.root()));
        EXPECT_TRUE(belongsToMachine(program.pid(), alias));
        EXPECT_FALSE(belongsToMachine(program.pid(), tm.root().parent_path()));
    }
}

TEST(MachineProcesses, ProgramsTheMachineStartsBelongToIt)
{
    test::TestMachine tm;
    const fs::path program = tm.machine().mapPath(QStringLiteral("C:\\WINDOWS")) / "wait.exe";
    // A copy of sleep under the machine's C:\WINDOWS, so the Windows command line below resolves
    // to it.
    fs::copy_file("/bin/sleep", program);
    tm.machine(); // opened while the variable still names it
    qint64 pid = 0;
    {
        // With ZRV_MACHINE unset during the start, belonging cannot come from the variable but
        // only from the machine opened above.
        const WithoutMachineVariable unset;
        pid = startProgram(QStringLiteral("C:\\WINDOWS\\wait.exe 300"), WindowStyle::Hide);
    }
    // Set up by the kernel a moment after the start returns.
    EXPECT_TRUE(test::waitFor([&] { return belongsToMachine(pid, tm.root()); }));
    EXPECT_TRUE(listed(pid));
    EXPECT_TRUE(terminateMachineProcess(pid, 30000));
    EXPECT_FALSE(listed(pid));
}

// The programs started from a folder, the uninstaller's: those of the machine end,
// those from a folder of a similar name and those of another machine stay.
TEST(MachineProcesses, TheProgramsStartedFromAFolderAreEndedAndNoOthers)
{
    test::TestMachine tm;
    const fs::path folder = tm.machine().mapPath(QStringLiteral("C:\\Program Files\\zorva"));
    const fs::path tray = test::linkedProgram(folder, "Zrv_SysTray.exe");
    test::ChildProgram ours(tray, {"300"}, tm.root());
    test::ChildProgram below(test::linkedProgram(folder / "plugins", "Edrive.exe"), {"300"},
                             tm.root());
    test::ChildProgram beside(test::linkedProgram(folder.parent_path() / "zorva2", "Other.exe"),
                              {"300"}, tm.root());
    test::ChildProgram otherMachine(tray, {"300"}, tm.root().parent_path() / "other");

    QList<qint64> ended;
    // The trailing separator makes the folder a directory. The call returns the entries it ended,
    // sorted here because the test does not rely on their order. Only the tray program and the one
    // in the plugins subfolder may be ended: zorva2 merely shares the prefix, and the other copy
    // runs under another root.
    for (const ProcessEntry& entry : terminateMachineProcessesIn(folder / "", 30000))
        ended.append(entry.pid);
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, (QList<qint64>{std::min(ours.pid(), below.pid()),
                                    std::max(ours.pid(), below.pid())}));
    EXPECT_EQ(ours.waitForEnd(), SIGKILL);
    EXPECT_EQ(below.waitForEnd(), SIGKILL);
    EXPECT_TRUE(beside.leftAlone());
    EXPECT_TRUE(otherMachine.leftAlone());
}
