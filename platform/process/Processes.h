#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>

namespace zrv {

// One entry of a process snapshot.
struct ProcessEntry
{
    qint64 pid = 0;
    QString exeName; // the executable's file name, as the process was started
    // The file started, as started: a link or a script is itself, not what it runs.
    // Empty when the process is closed to us.
    std::filesystem::path file;
};

// Window styles of the platform's program start.
namespace WindowStyle {
enum {
    Hide = 0,
    NormalFocus = 1,
    MinimizedFocus = 2,
    MaximizedFocus = 3,
    NormalNoFocus = 4,
    MinimizedNoFocus = 6
};
}

// The host's running processes (zombies left out), lowest identifier first. What the
// system itself finds or ends is limited to its machine (MachineProcesses.h).
QList<ProcessEntry> processSnapshot();

// Ends a process at once; true when the signal was delivered.
bool terminateProcess(qint64 pid);

// Splits a command line by the platform's rules (quotes, backslashes before quotes).
QStringList splitCommandLine(const QString& commandLine);
// The command line that splits into parts: the program quoted, each argument quoted
// where it must be.
QString joinCommandLine(const QStringList& parts);

// The host file a program name of a command line runs: a Windows path maps into the
// machine; a bare name ("regsvr32") is one of our tools, else a file of the machine's
// system folder. Throws ComError 53 "File not found" when there is none.
std::filesystem::path resolveProgram(const QString& program);

// Starts a command line without waiting; returns the process identifier. The window
// style reaches the program as ZRV_WINDOW_STYLE, the machine's root as ZRV_MACHINE. Throws ComError
// 53 when the program cannot be found or started.
qint64 startProgram(const QString& commandLine, int windowStyle);

// Waits until the process ends, at most timeoutMs; true when it has ended (also when
// there is no such process any more). The process need not be a child of this one.
bool waitForProcessEnd(qint64 pid, int timeoutMs);

// Starts a command line and waits for it, at most timeoutMs (then it is killed and the
// result is -1). Returns the program's exit code. Throws like startProgram.
int startProgramAndWait(const QString& commandLine, int windowStyle, int timeoutMs = 120000);

struct ProgramSpawn;

// Starts the command lines of one task, as the two functions above do, looking up the
// program a name runs once for all of them: a pass that registers thousands of files
// finds its registration tool once. A starter lives no longer than its task, so that a
// program placed later is found by the next one.
class ProgramStarter
{
public:
    qint64 start(const QString& commandLine, int windowStyle);
    int startAndWait(const QString& commandLine, int windowStyle, int timeoutMs = 120000);

private:
    ProgramSpawn prepare(const QString& commandLine, int windowStyle);
    // As resolveProgram, from what an earlier start found (or did not find).
    std::filesystem::path program(const QString& name);

    QHash<QString, std::filesystem::path> m_programs; // empty: none found
};

} // namespace zrv
