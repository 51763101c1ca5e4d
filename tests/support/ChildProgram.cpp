/*
 * Starts a test's child program with posix_spawn, setting ZRV_MACHINE to a chosen root in place of
 * any inherited value. It reaps the child by polling a pidfd and then calling waitpid. The
 * constructor waits until /proc shows the child's environment. signal and waitForEnd act only
 * while the child is unreaped, and the destructor kills and reaps a child still running.
 * linkedProgram makes a symlink so that a process is listed under another name.
 */
#include "ChildProgram.h"

#include "WaitFor.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// This C library's header declares them without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

extern char** environ;

namespace zrv::test {

ChildProgram::ChildProgram(const std::filesystem::path& program, const QStringList& arguments,
                           const std::filesystem::path& machineRoot)
{
    QByteArrayList argv{QByteArray(program.c_str())};
    for (const QString& argument : arguments)
        argv.append(argument.toLocal8Bit());
    // ZRV_MACHINE comes first and any inherited ZRV_MACHINE entry is dropped, so the child sees
    // exactly one.
    QByteArrayList env{QByteArray("ZRV_MACHINE=") + machineRoot.c_str()};
    for (char** entry = environ; *entry; ++entry) {
        if (!QByteArray(*entry).startsWith("ZRV_MACHINE="))
            env.append(*entry);
    }
    // The pointers refer into the QByteArrayLists, which must stay alive until the spawn. The
    // trailing nullptr ends each array, as the spawn expects.
    auto pointers = [](QByteArrayList& list) {
        std::vector<char*> result;
        for (QByteArray& item : list)
            result.push_back(item.data());
        result.push_back(nullptr);
        return result;
    };
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(env);
    // Returns once the program runs (or failed to): its name and environment are final.
    const int error = ::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argvPointers.data(),
                                    envPointers.data());
    if (error != 0) {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(error);
        // Marking the child as reaped keeps the destructor, signal and waitForEnd from acting on
        // pid -1.
        m_pid = -1;
        m_reaped = true;
        return;
    }
    // The spawn returns while the kernel still sets the new program up; its name and
    // environment are in place once the environment reads.
    EXPECT_TRUE(waitFor([this] { return !environment().isEmpty(); }))
        << program << " did not start";
}

// Empty when the /proc entry cannot be opened or has no content yet; the constructor polls on
// exactly that.
QByteArray ChildProgram::environment() const
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(m_pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ChildProgram::~ChildProgram()
{
    if (!m_reaped) {
        signal(SIGKILL);
        waitForEnd();
    }
}

void ChildProgram::signal(int number) const
{
    if (!m_reaped)
        ::kill(m_pid, number);
}

int ChildProgram::waitForEnd(int timeoutMs)
{
    if (m_reaped)
        return -1;
    // When pidfd_open fails, ready stays 0 and the method returns -1 without reaping. Otherwise
    // poll waits until the pidfd is readable, which means the child has ended. An EINTR retries
    // with the time left on the deadline.
    const int handle = ::pidfd_open(m_pid, 0);
    const QDeadlineTimer deadline(timeoutMs);
    int ready = 0;
    do {
        pollfd entry{handle, POLLIN, 0};
        ready = handle < 0 ? 0 : ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
    } while (ready < 0 && errno == EINTR);
    if (handle >= 0)
        ::close(handle);
    if (ready <= 0)
        return -1;
    int status = 0;
    // The poll has already shown the end, so this blocking waitpid collects the status without
    // waiting for long.
    if (::waitpid(m_pid, &status, 0) != m_pid)
        return -1;
    m_reaped = true;
    // An exit of its own gives 0, whatever its exit code.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

bool ChildProgram::leftAlone()
{
    signal(SIGTERM);
    return waitForEnd() == SIGTERM;
}

std::filesystem::path linkedProgram(const std::filesystem::path& folder, const char* name,
                                    const std::filesystem::path& program)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path link = folder / name;
    // create_symlink throws std::filesystem::filesystem_error when the link already exists, so
    // each name can be linked only once per folder.
    std::filesystem::create_symlink(program, link);
    return link;
}

} // namespace zrv::test
