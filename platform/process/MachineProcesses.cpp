#include "process/MachineProcesses.h"

#include "machine/Debug.h"
#include "machine/Machine.h"

#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

// This C library's header declares them without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace zrv {
namespace {

namespace fs = std::filesystem;

// Links resolved, no trailing separator: one spelling per folder.
fs::path canonicalFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::path path = fs::weakly_canonical(folder, ec);
    if (ec)
        path = folder.lexically_normal();
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return path;
}

// The ZRV_MACHINE the process was started with (the first, as getenv finds it), taken
// against its own working folder; empty when it has none or its environment is closed
// to us. A zombie's environment reads empty: it belongs to no machine any more.
fs::path startedMachineRoot(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QByteArray variable = QByteArrayLiteral("ZRV_MACHINE=");
    for (const QByteArray& entry : file.readAll().split('\0')) {
        if (!entry.startsWith(variable))
            continue;
        const fs::path root(entry.mid(variable.size()).toStdString());
        if (root.empty() || root.is_absolute())
            return root;
        std::error_code ec;
        const fs::path cwd =
            fs::read_symlink(QStringLiteral("/proc/%1/cwd").arg(pid).toStdString(), ec);
        return ec ? fs::path() : cwd / root;
    }
    return {};
}

bool startedWithRoot(qint64 pid, const fs::path& canonicalRoot)
{
    const fs::path root = startedMachineRoot(pid);
    return !root.empty() && canonicalFolder(root) == canonicalRoot;
}

class PidFd
{
public:
    explicit PidFd(qint64 pid) : m_fd(pid > 0 ? ::pidfd_open(static_cast<pid_t>(pid), 0) : -1) {}
    ~PidFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PidFd(const PidFd&) = delete;
    PidFd& operator=(const PidFd&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool kill() const { return ::pidfd_send_signal(m_fd, SIGKILL, nullptr, 0) == 0; }
    // The descriptor turns readable when the process ends.
    bool waitForEnd(int timeoutMs) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (true) {
            pollfd entry{m_fd, POLLIN, 0};
            const int ready = ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
            if (ready >= 0 || errno != EINTR)
                return ready > 0;
        }
    }

private:
    int m_fd;
};

} // namespace

bool belongsToMachine(qint64 pid, const fs::path& root)
{
    return startedWithRoot(pid, canonicalFolder(root));
}

QList<ProcessEntry> machineProcessSnapshot()
{
    const fs::path root = canonicalFolder(Machine::current().root());
    QList<ProcessEntry> entries = processSnapshot();
    entries.removeIf(
        [&root](const ProcessEntry& entry) { return !startedWithRoot(entry.pid, root); });
    return entries;
}

bool terminateMachineProcess(qint64 pid, int waitMs)
{
    // The check reads the process the handle holds: an identifier taken over by a new
    // process after the handle was opened finds the handle's process gone.
    const PidFd process(pid);
    if (!process.isOpen())
        return false;
    if (!belongsToMachine(pid, Machine::current().root())) {
        trace(QStringLiteral("process %1 is not of this machine; left alone").arg(pid));
        return false;
    }
    if (!process.kill())
        return false;
    if (waitMs > 0 && !process.waitForEnd(waitMs))
        trace(QStringLiteral("process %1 did not end within %2 ms").arg(pid).arg(waitMs));
    return true;
}

QList<ProcessEntry> terminateMachineProcessesIn(const fs::path& folder, int waitMs)
{
    const fs::path within = canonicalFolder(folder);
    QList<ProcessEntry> ended;
    for (const ProcessEntry& entry : machineProcessSnapshot()) {
        if (entry.pid == ::getpid() || entry.file.empty())
            continue;
        // The link or script itself counts, not what it resolves to.
        const fs::path file = canonicalFolder(entry.file.parent_path()) / entry.file.filename();
        const fs::path relative = file.lexically_relative(within);
        if (relative.empty() || *relative.begin() == "..")
            continue;
        if (terminateMachineProcess(entry.pid, waitMs))
            ended.append(entry);
    }
    return ended;
}

} // namespace zrv
