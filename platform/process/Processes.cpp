/*
 * Lists and ends the host's processes and starts programs from platform-style command lines.
 * processSnapshot reads /proc, skips zombies and names each process from its command line when the
 * kernel's short name begins it. splitCommandLine and joinCommandLine follow the platform's rules
 * for blanks, quotes and backslashes. A ProgramStarter resolves the program (trying ever longer
 * unquoted prefixes), remembers each name's result, failures too, journals the start and spawns
 * the program with ZRV_MACHINE and ZRV_WINDOW_STYLE set. Each lookup or start failure surfaces as
 * a ComError numbered FileNotFound.
 */
#include "process/Processes.h"

#include "com/ComError.h"
#include "machine/Debug.h"
#include "machine/InstallJournal.h"
#include "machine/Machine.h"
#include "process/ProgramSpawn.h"
#include "process/UserHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace zrv {
namespace {

constexpr int FileNotFound = 53;

QByteArray readProcFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isZombie(qint64 pid)
{
    // The state follows the parenthesised command, which may itself hold blanks.
    const QByteArray stat = readProcFile(pid, "stat");
    // An unreadable stat (no ')') counts as a zombie, so a process that vanished is skipped too;
    // the state letter sits two places past the last ')', e.g. "42 (a) b) Z 1" gives Z.
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 || stat.mid(close + 2, 1) == "Z" || stat.mid(close + 2, 1) == "X";
}

// The kernel's link to the executable, which names a link's target and a script's
// interpreter; empty when the process is closed to us.
std::filesystem::path executableLink(qint64 pid)
{
    std::error_code ec;
    std::string target =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
    static const std::string deleted = " (deleted)";
    // The kernel appends this marker once the executable has been removed; without it the path
    // names the file as it was started.
    if (target.ends_with(deleted))
        target.resize(target.size() - deleted.size());
    return target;
}

// A path of the command line as the process's working folder resolves it; a bare name
// was found on the search path, so the kernel's link names it.
std::filesystem::path startedFile(qint64 pid, const QByteArray& argument)
{
    const std::filesystem::path path(argument.toStdString());
    if (!argument.contains('/'))
        return executableLink(pid);
    if (path.is_absolute())
        return path.lexically_normal();
    std::error_code ec;
    const auto cwd = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec);
    // An unreadable working folder gives an empty path rather than a guess.
    return ec ? std::filesystem::path() : (cwd / path).lexically_normal();
}

// The kernel keeps only 15 characters of the name; the command line has it whole. A
// script started through its interpreter carries its own name in the first argument.
ProcessEntry describeProcess(qint64 pid)
{
    const QString comm = QString::fromLocal8Bit(readProcFile(pid, "comm")).trimmed();
    const QList<QByteArray> argv = readProcFile(pid, "cmdline").split('\0');
    // Only the first two arguments are tried, the program or an interpreter and its script; e.g. a
    // comm of "averylongprogra" matches "/opt/averylongprogramname", and the entry takes the whole
    // base name, cut to 260 characters.
    for (int i = 0; i < std::min<int>(2, argv.size()); ++i) {
        const QString base = QFileInfo(QString::fromLocal8Bit(argv[i])).fileName();
        if (!comm.isEmpty() && base.startsWith(comm))
            return {pid, base.left(260), startedFile(pid, argv[i])};
    }
    // No argument begins with the short name, or it is empty: the short name and the kernel's link
    // stand.
    return {pid, comm, executableLink(pid)};
}

std::filesystem::path toolsDirectory()
{
    // A set, non-empty ZRV_TOOLS_DIR wins; else this process's own folder, empty when unreadable.
    if (const char* dir = std::getenv("ZRV_TOOLS_DIR"); dir && *dir)
        return dir;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

bool isExecutableFile(const std::filesystem::path& file)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

[[noreturn]] void fileNotFound(const QString& what)
{
    throw ComError(FileNotFound, QStringLiteral("Shell"),
                   QStringLiteral("File not found: %1").arg(what));
}

struct Command
{
    std::filesystem::path program;
    QStringList arguments;
};

// An unquoted program name may hold blanks: like the platform, try the longest-growing
// prefixes of the line ("C:\\Program", "C:\\Program Files\\zorva\\Late.exe", ...) in turn.
template <typename Resolve> Command resolveCommand(const QString& commandLine, Resolve resolve)
{
    const QString line = commandLine.trimmed();
    if (line.isEmpty())
        fileNotFound(commandLine);
    // A quoted line names its program exactly: a failing lookup throws straight out, with no
    // prefixes tried.
    if (line.startsWith(u'"')) {
        const QStringList parts = splitCommandLine(line);
        return {resolve(parts.front()), parts.mid(1)};
    }
    qsizetype end = 0;
    while (end < line.size()) {
        // Each pass extends to the next blank: for "C:\A B\c.exe x" it tries "C:\A", then "C:\A
        // B\c.exe", then the whole line.
        end = line.indexOf(u' ', end + 1);
        if (end < 0)
            end = line.size();
        try {
            auto program = resolve(line.left(end));
            // The dummy "x " fills the program slot, so the rest is split by argument rules and
            // that slot is then dropped.
            return {std::move(program),
                    splitCommandLine(QStringLiteral("x ") + line.mid(end)).mid(1)};
        } catch (const ComError&) {
        }
    }
    // No prefix resolved: the error names only the first word.
    fileNotFound(line.section(u' ', 0, 0));
}

} // namespace

QList<ProcessEntry> processSnapshot()
{
    QList<ProcessEntry> entries;
    const QStringList names =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool numeric = false;
        const qint64 pid = name.toLongLong(&numeric);
        if (!numeric || isZombie(pid))
            continue;
        ProcessEntry entry = describeProcess(pid);
        // An empty name means the process's comm could not be read.
        if (!entry.exeName.isEmpty())
            entries.append(std::move(entry));
    }
    // Ascending pid order, whatever order the directory listing gave.
    std::sort(entries.begin(), entries.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return entries;
}

bool terminateProcess(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

QStringList splitCommandLine(const QString& commandLine)
{
    QStringList parts;
    qsizetype i = 0;
    const qsizetype n = commandLine.size();
    auto skipBlanks = [&] {
        while (i < n && (commandLine[i] == u' ' || commandLine[i] == u'\t'))
            ++i;
    };
    skipBlanks();
    // A blank or empty line gives no parts, not an empty program.
    if (i >= n)
        return parts;
    // The program name: quoted up to the next quote, else up to the first blank.
    QString program;
    if (commandLine[i] == u'"') {
        const qsizetype end = commandLine.indexOf(u'"', i + 1);
        // The program name takes backslashes as they stand; an unclosed quote takes the rest of
        // the line.
        program = commandLine.mid(i + 1, end < 0 ? -1 : end - i - 1);
        i = end < 0 ? n : end + 1;
    } else {
        while (i < n && commandLine[i] != u' ' && commandLine[i] != u'\t')
            program += commandLine[i++];
    }
    parts.append(program);
    while (true) {
        skipBlanks();
        if (i >= n)
            break;
        QString arg;
        bool quoted = false;
        while (i < n && (quoted || (commandLine[i] != u' ' && commandLine[i] != u'\t'))) {
            qsizetype slashes = 0;
            while (i < n && commandLine[i] == u'\\') {
                ++slashes;
                ++i;
            }
            // Before a quote, 2n backslashes give n and the quote toggles quoting; 2n+1 give n and
            // a literal quote, e.g. a\\\"b gives a\"b.
            if (i < n && commandLine[i] == u'"') {
                arg += QString(slashes / 2, u'\\');
                if (slashes % 2) {
                    arg += u'"';
                } else if (quoted && i + 1 < n && commandLine[i + 1] == u'"') {
                    arg += u'"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                // Backslashes not before a quote stay as they are; at a blank outside quotes the
                // loop ends the argument.
                arg += QString(slashes, u'\\');
                if (i < n && (quoted || (commandLine[i] != u' ' && commandLine[i] != u'\t')))
                    arg += commandLine[i++];
            }
        }
        parts.append(arg);
    }
    return parts;
}

QString joinCommandLine(const QStringList& parts)
{
    if (parts.isEmpty())
        return {};
    // The program is always quoted whole, as splitCommandLine reads a quoted program up to the
    // next quote.
    QStringList quoted{u'"' + parts.front() + u'"'};
    for (const QString& argument : parts.mid(1)) {
        // Only arguments with no blank, tab or quote go bare; an empty one must be quoted to
        // survive splitting.
        if (!argument.isEmpty() && !argument.contains(u' ') && !argument.contains(u'\t') &&
            !argument.contains(u'"')) {
            quoted.append(argument);
            continue;
        }
        // Backslashes count only before a quote: those are doubled, as is the run that ends it.
        QString text(u'"');
        qsizetype slashes = 0;
        for (const QChar c : argument) {
            if (c == u'\\') {
                ++slashes;
                continue;
            }
            // A quote gets 2n+1 backslashes, other characters keep their n: a"b becomes "a\"b",
            // and "a b\" becomes "a b\\" as the closing run is doubled.
            text += QString(c == u'"' ? 2 * slashes + 1 : slashes, u'\\') + c;
            slashes = 0;
        }
        quoted.append(text + QString(2 * slashes, u'\\') + u'"');
    }
    return quoted.join(u' ');
}

std::filesystem::path resolveProgram(const QString& program)
{
    if (program.isEmpty())
        fileNotFound(program);
    // A separator or drive colon marks a platform path, mapped through the machine and accepted
    // only as an executable regular file.
    if (program.contains(u'\\') || program.contains(u'/') || program.contains(u':')) {
        std::filesystem::path file;
        try {
            file = Machine::current().mapPath(program);
        } catch (const PathError&) {
            fileNotFound(program);
        }
        if (!isExecutableFile(file))
            fileNotFound(program);
        return file;
    }
    QString bare = program;
    if (bare.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        bare.chop(4);
    // Tools are looked for without their .exe: "late.exe" is found as late in the tools folder.
    const auto tool = toolsDirectory() / bare.toStdString();
    if (isExecutableFile(tool))
        return tool;
    const QString system = Machine::current().specialFolder(37);
    // The system folder is tried with the name as given, then with .exe: "Late.EXE" tries
    // "Late.EXE", then "Late.exe".
    for (const QString& name : {program, bare + QStringLiteral(".exe")}) {
        try {
            const auto file = Machine::current().mapPath(system + u'\\' + name);
            if (isExecutableFile(file))
                return file;
        } catch (const PathError&) {
        }
    }
    fileNotFound(program);
}

qint64 startProgram(const QString& commandLine, int windowStyle)
{
    return ProgramStarter().start(commandLine, windowStyle);
}

bool waitForProcessEnd(qint64 pid, int timeoutMs)
{
    // No process to wait for counts as ended at once.
    if (pid <= 0)
        return true;
    // A process descriptor turns readable when the process ends, whoever its parent is.
    // (Called directly: this glibc's header declares pidfd_open without C linkage.)
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    // ESRCH means no such process, so it has already ended; any other failure counts as not ended.
    if (descriptor < 0)
        return errno == ESRCH;
    const QDeadlineTimer deadline(timeoutMs);
    pollfd watched{descriptor, POLLIN, 0};
    int ready = 0;
    // An interrupted poll resumes with the time left; a negative timeout waits without limit, as
    // remainingTime gives -1.
    do
        ready = ::poll(&watched, 1, static_cast<int>(deadline.remainingTime()));
    while (ready < 0 && errno == EINTR);
    ::close(descriptor);
    return ready > 0;
}

int startProgramAndWait(const QString& commandLine, int windowStyle, int timeoutMs)
{
    return ProgramStarter().startAndWait(commandLine, windowStyle, timeoutMs);
}

std::filesystem::path ProgramStarter::program(const QString& name)
{
    // Each name is resolved once per starter; a failure is kept as an empty path, so
    // resolveCommand's prefix tries fail again at once without searching.
    auto found = m_programs.constFind(name);
    if (found == m_programs.constEnd()) {
        std::filesystem::path file;
        try {
            file = resolveProgram(name);
        } catch (const ComError&) {
        }
        found = m_programs.insert(name, file);
    }
    if (found->empty())
        fileNotFound(name);
    return *found;
}

ProgramSpawn ProgramStarter::prepare(const QString& commandLine, int windowStyle)
{
    Command command =
        resolveCommand(commandLine, [this](const QString& name) { return program(name); });
    journalProgramStart(commandLine);
    // Taken at each start: a run of the install journal that began since adds its own.
    auto env = withUserHome(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("ZRV_WINDOW_STYLE"), QString::number(windowStyle));
    // Also when this process found its machine without the variable: the program
    // belongs to the machine by it.
    env.insert(QStringLiteral("ZRV_MACHINE"), QFile::decodeName(Machine::current().root().c_str()));
    trace(QStringLiteral("start %1 (window style %2)")
              .arg(QString::fromStdString(command.program.filename().string()))
              .arg(windowStyle));
    return {std::move(command.program), std::move(command.arguments), std::move(env)};
}

qint64 ProgramStarter::start(const QString& commandLine, int windowStyle)
{
    const pid_t pid = spawnDetached(prepare(commandLine, windowStyle));
    // A negative pid means the spawn failed, reported against the whole line.
    if (pid < 0)
        fileNotFound(commandLine);
    return pid;
}

int ProgramStarter::startAndWait(const QString& commandLine, int windowStyle, int timeoutMs)
{
    const pid_t pid = spawnWaited(prepare(commandLine, windowStyle));
    if (pid < 0)
        fileNotFound(commandLine);
    const std::optional<int> exitCode = waitForChild(pid, timeoutMs);
    // No exit code means the wait ran out; the caller then gets -1.
    if (!exitCode)
        trace(QStringLiteral("%1 did not finish in time; ended").arg(commandLine));
    return exitCode.value_or(-1);
}

} // namespace zrv
