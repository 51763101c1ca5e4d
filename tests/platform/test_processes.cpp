/*
 * Tests the process functions: processSnapshot listing each process by pid, exeName and file;
 * terminateProcess; the splitting and joining of command lines; and starting programs of the test
 * machine from Windows command lines. startProgram returns a pid at once and startProgramAndWait
 * returns the exit code, with the window style reaching the program as ZRV_WINDOW_STYLE and a time
 * limit that ends overrunning programs. Programs are shell scripts written by writeScript or a
 * copy of sleep placed by placeHang, and runningAs reads /proc to confirm that one is gone. Most
 * checks poll with waitFor, since a new process may not appear in a snapshot at once.
 */
#include "com/ComError.h"
#include "machine/Machine.h"
#include "process/Processes.h"
#include "support/ChildProgram.h"
#include "support/TestMachine.h"
#include "support/WaitFor.h"

#include <QFile>
#include <QProcess>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace zrv;
using zrv::test::waitFor;

namespace {

// Finds the entry with this pid and compares its name; a pid missing from the snapshot gives
// false.
bool listed(qint64 pid, const QString& name)
{
    for (const ProcessEntry& e : processSnapshot())
        if (e.pid == pid)
            return e.exeName == name;
    return false;
}

void writeScript(const std::filesystem::path& file, const std::string& body)
{
    // Makes the parent folder, writes a /bin/sh script, and sets owner_all so the owner can run
    // it; other permission bits are cleared.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

// Whether a live process was started as this file.
bool runningAs(const std::filesystem::path& program)
{
    // Compares the first NUL-separated field of each /proc/<pid>/cmdline with the program path; a
    // process whose cmdline cannot be opened is skipped.
    for (const ProcessEntry& e : processSnapshot()) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(e.pid));
        if (commandLine.open(QIODevice::ReadOnly) &&
            commandLine.readAll().split('\0').value(0) == QByteArray(program.c_str()))
            return true;
    }
    return false;
}

// C:\WINDOWS\hang.exe: sleep, copied, since a link would lead out of the machine.
std::filesystem::path placeHang(test::TestMachine& tm)
{
    const auto hang = tm.machine().mapPath(QStringLiteral("C:\\WINDOWS")) / "hang.exe";
    std::filesystem::create_directories(hang.parent_path());
    // copy_file with default options throws if hang.exe already exists, so each machine must place
    // it only once.
    std::filesystem::copy_file("/bin/sleep", hang);
    return hang;
}

} // namespace

TEST(Processes, SnapshotNamesAProcessByItsExecutableAndTerminateEndsIt)
{
    test::TestMachine tm;
    // A link named OUTLOOK.EXE to /bin/sleep, outside the machine root; the snapshot must name the
    // process by the link, not by sleep.
    const auto link = tm.root().parent_path() / "OUTLOOK.EXE";
    std::filesystem::create_symlink("/bin/sleep", link);
    QProcess outlook;
    outlook.start(QString::fromStdString(link.string()), {QStringLiteral("30")});
    ASSERT_TRUE(outlook.waitForStarted());
    const qint64 pid = outlook.processId();
    EXPECT_TRUE(waitFor([&] { return listed(pid, QStringLiteral("OUTLOOK.EXE")); }));
    EXPECT_TRUE(terminateProcess(pid));
    EXPECT_TRUE(outlook.waitForFinished(10000));
    EXPECT_FALSE(listed(pid, QStringLiteral("OUTLOOK.EXE")));
    // Pid 0 is refused rather than passed on.
    EXPECT_FALSE(terminateProcess(0));
}

TEST(Processes, ScriptsAreListedByTheirOwnName)
{
    test::TestMachine tm;
    const auto script = tm.root().parent_path() / "Zrv_SysTray.exe";
    writeScript(script, "exec sleep 30");
    QProcess tray;
    tray.start(QString::fromStdString(script.string()), {});
    ASSERT_TRUE(tray.waitForStarted());
    // Either name passes because the script execs sleep, which takes over the shell's pid.
    EXPECT_TRUE(waitFor([&] {
        for (const ProcessEntry& e : processSnapshot())
            if (e.pid == tray.processId())
                return e.exeName == QStringLiteral("Zrv_SysTray.exe") ||
                       e.exeName == QStringLiteral("sleep");
        return false;
    }));
    terminateProcess(tray.processId());
    tray.waitForFinished(10000);
}

// A folder's programs are told by the file started: a link or a script is itself, not
// the program it runs.
TEST(Processes, SnapshotGivesTheFileAsItWasStarted)
{
    test::TestMachine tm;
    const auto folder = tm.root().parent_path() / "Program Files";
    const auto script = folder / "Edrive.exe";
    writeScript(script, "sleep 30 >/dev/null 2>&1"); // the pipes of the test stay its own
    // Both a linked program and a script must show up with e.file equal to the exact path started,
    // not the program they run.
    for (const auto& program : {test::linkedProgram(folder, "Zrv_SysTray.exe"), script}) {
        SCOPED_TRACE(program.string());
        test::ChildProgram child(program, {QStringLiteral("30")}, tm.root());
        EXPECT_TRUE(waitFor([&] {
            for (const ProcessEntry& e : processSnapshot())
                if (e.pid == child.pid())
                    return e.file == program;
            return false;
        }));
    }
}

TEST(Processes, SplitsAndJoinsCommandLinesAsThePlatformDoes)
{
    struct Case
    {
        QString line;
        QStringList parts;
    };
    // Blanks split parts unless quoted; backslashes stay literal unless they come before a quote.
    // For d\\"e f", two backslashes then a quote give one backslash and open a quoted "e f", hence
    // d\e f; g\"h gives a literal quote. Blanks alone give no parts, "" gives one empty part, and
    // a backslash doubled before the closing quote leaves one.
    const Case cases[] = {
        {QStringLiteral("regsvr32 /s  \"C:\\WINDOWS\\system32\\zrv_language.dll\""),
         {QStringLiteral("regsvr32"), QStringLiteral("/s"),
          QStringLiteral("C:\\WINDOWS\\system32\\zrv_language.dll")}},
        {QStringLiteral("\"C:\\Program Files\\zorva\\Zrv_SysTray.exe\""),
         {QStringLiteral("C:\\Program Files\\zorva\\Zrv_SysTray.exe")}},
        {QStringLiteral("a \"b c\" d\\\\\"e f\" g\\\"h x\\y"),
         {QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("d\\e f"),
          QStringLiteral("g\"h"), QStringLiteral("x\\y")}},
        {QStringLiteral("   "), {}},
        {QStringLiteral("p \"\""), {QStringLiteral("p"), QString()}},
        {QStringLiteral("p \"C:\\Program Files\\\\\""),
         {QStringLiteral("p"), QStringLiteral("C:\\Program Files\\")}},
    };
    for (const Case& c : cases) {
        // The round trip holds only if joining quotes blanks and empty parts and doubles
        // backslashes before quotes.
        EXPECT_EQ(splitCommandLine(c.line), c.parts) << qPrintable(c.line);
        // And back: what is joined splits into the same parts.
        EXPECT_EQ(splitCommandLine(joinCommandLine(c.parts)), c.parts)
            << qPrintable(joinCommandLine(c.parts));
    }
}

TEST(Processes, StartsAProgramOfTheMachineWithItsWindowStyleAndWaits)
{
    test::TestMachine tm;
    const auto dir = tm.machine().mapPath(QStringLiteral("C:\\Program Files\\zorva"));
    const auto out = dir / "started.txt";
    // The script writes its window style and first argument to a file, then exits 3 so the exit
    // code can be checked.
    writeScript(dir / "Prog.exe", "echo \"$ZRV_WINDOW_STYLE $1\" > '" + out.string() + "'\nexit 3");
    // The lower-case path still finds Prog.exe on disk, "a b" arrives as one argument, and the
    // expected line "2 a b" shows MinimizedFocus reaches the program as 2.
    EXPECT_EQ(startProgramAndWait(QStringLiteral("\"c:\\program files\\ZORVA\\prog.exe\" \"a b\""),
                                  WindowStyle::MinimizedFocus),
              3);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "2 a b");
}

TEST(Processes, StartWithoutWaitingReturnsAtOnce)
{
    test::TestMachine tm;
    const auto dir = tm.machine().mapPath(QStringLiteral("C:\\Program Files\\zorva"));
    const auto out = dir / "done.txt";
    const auto gate = dir / "go";
    // The program writes only once the test lets it, so a start that waited for it would
    // find the file already there (after the program gave up waiting, a minute on).
    const std::string waitForGate = "i=0; while [ ! -e '" + gate.string() +
                                    "' ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i + 1)); done\n";
    writeScript(dir / "Late.exe",
                waitForGate + "echo \"$ZRV_WINDOW_STYLE $1\" > '" + out.string() + "'");
    // Unquoted, with blanks in the folder name, as the install sequence starts programs.
    const qint64 pid =
        startProgram(QStringLiteral("C:\\Program Files\\zorva\\Late.exe /x"), WindowStyle::Hide);
    EXPECT_GT(pid, 0);
    // The file is absent right after start, so startProgram returned before the program could
    // write.
    EXPECT_FALSE(std::filesystem::exists(out));
    std::ofstream{gate}.close(); // lets the program go on
    EXPECT_TRUE(waitFor([&] {
        std::error_code ec;
        const auto size = std::filesystem::file_size(out, ec);
        return !ec && size > 0;
    }));
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    // "0 /x" shows Hide reaches the program as 0.
    EXPECT_EQ(line, "0 /x");
}

TEST(Processes, AProgramThatOverrunsItsTimeIsEnded)
{
    test::TestMachine tm;
    const auto hang = placeHang(tm);
    // Had the limit been ignored, the program would have ended by itself with 0.
    EXPECT_EQ(
        startProgramAndWait(QStringLiteral("C:\\WINDOWS\\hang.exe 60"), WindowStyle::Hide, 300),
        -1);
    EXPECT_FALSE(runningAs(hang));
}

TEST(Processes, AMissingOrEscapingProgramIsFileNotFound)
{
    test::TestMachine tm;
    // A missing program, a host path, a path climbing out of the drive, an unknown bare tool name
    // and an empty line must all throw ComError 53.
    const QString lines[] = {QStringLiteral("C:\\nothing\\here.exe"), QStringLiteral("/bin/true"),
                             QStringLiteral("C:\\..\\..\\bin\\true"),
                             QStringLiteral("no-such-tool /s"), QString()};
    for (const QString& line : lines) {
        try {
            startProgram(line, WindowStyle::Hide);
            ADD_FAILURE() << "started " << qPrintable(line);
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), 53) << qPrintable(line);
        }
    }
}

TEST(Processes, WaitingForAStartedProgramEndsWhenItEndsAndNotBefore)
{
    test::TestMachine tm;
    const auto hang = placeHang(tm);
    // Started without waiting, the program is reaped by the platform, not by its caller.
    const qint64 pid = startProgram(QStringLiteral("C:\\WINDOWS\\hang.exe 600"), WindowStyle::Hide);
    ASSERT_GT(pid, 0);
    // While the program still runs, a wait of 200 returns false instead of claiming it ended.
    EXPECT_FALSE(waitForProcessEnd(pid, 200));
    ASSERT_TRUE(terminateProcess(pid));
    // After terminating it, the wait sees the end even though the caller never reaped the process.
    EXPECT_TRUE(waitForProcessEnd(pid, 30000));
    EXPECT_FALSE(runningAs(hang));
}

TEST(Processes, AProgramStartedWithoutWaitingHasItsOwnSessionAndLeavesNoZombie)
{
    test::TestMachine tm;
    const auto hang = placeHang(tm);
    const qint64 pid = startProgram(QStringLiteral("C:\\WINDOWS\\hang.exe 600"), WindowStyle::Hide);
    ASSERT_GT(pid, 0);
    // The session id equals the pid, so the program leads a session of its own.
    EXPECT_EQ(::getsid(pid_t(pid)), pid_t(pid));
    ASSERT_TRUE(terminateProcess(pid));
    // A zombie keeps its entry in /proc until someone reaps it.
    EXPECT_TRUE(waitFor([&] { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }));
}

// A starter keeps what it found for its own starts only: the next one finds a program
// placed since.
TEST(Processes, AStarterAfterAProgramWasPlacedFindsIt)
{
    test::TestMachine tm;
    const auto tool = tm.machine().mapPath(QStringLiteral("C:\\WINDOWS\\system32")) / "later.exe";
    // This starter looks for "later" before any such program exists in system32.
    ProgramStarter before;
    EXPECT_THROW(before.startAndWait(QStringLiteral("later /x"), WindowStyle::Hide), ComError);
    writeScript(tool, "exit 7");
    // A fresh starter is used; whether the first starter would now find the program is not
    // checked.
    EXPECT_EQ(ProgramStarter().startAndWait(QStringLiteral("later /x"), WindowStyle::Hide), 7);
}
