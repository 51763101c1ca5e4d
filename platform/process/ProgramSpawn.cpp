/*
 * Starts host programs through posix_spawn and reaps them when they end. CommandVectors turns a
 * ProgramSpawn into the null-terminated argv and envp arrays, and spawn sets the child's signal
 * mask and defaults, then either a new session (detached) or standard input from /dev/null
 * (waited). spawnDetached hands each started child to a detached thread that reaps it. spawnWaited
 * leaves the reaping to waitForChild, which first waits through waitForProcessEnd and then
 * collects the status with waitpid.
 */
#include "process/ProgramSpawn.h"

#include "process/Processes.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zrv {
namespace {

// argv and envp as posix_spawn takes them; the byte arrays own the texts.
class CommandVectors
{
public:
    explicit CommandVectors(const ProgramSpawn& spawn)
    {
        // argv[0] is the program's path, so m_argumentCount counts it along with the arguments.
        m_texts.push_back(QByteArray(spawn.program.c_str()));
        for (const QString& argument : spawn.arguments)
            m_texts.push_back(argument.toLocal8Bit());
        m_argumentCount = m_texts.size();
        for (const QString& variable : spawn.environment.toStringList())
            m_texts.push_back(variable.toLocal8Bit());
        // The pointers are taken only after m_texts has stopped growing. One nullptr goes after
        // the arguments and one at the end, so that one vector holds both arrays. Example: a
        // program with 2 arguments and 3 variables gives [p,a1,a2,null,v1,v2,v3,null], and
        // environment() starts at index 4.
        for (QByteArray& text : m_texts)
            m_pointers.push_back(text.data());
        m_pointers.insert(m_pointers.begin() + static_cast<std::ptrdiff_t>(m_argumentCount),
                          nullptr);
        m_pointers.push_back(nullptr);
    }

    char* const* arguments() { return m_pointers.data(); }
    char* const* environment() { return m_pointers.data() + m_argumentCount + 1; }

private:
    std::vector<QByteArray> m_texts;
    std::vector<char*> m_pointers;
    size_t m_argumentCount = 0;
};

struct Attributes
{
    posix_spawnattr_t value;
    Attributes() { posix_spawnattr_init(&value); }
    ~Attributes() { posix_spawnattr_destroy(&value); }
};

struct FileActions
{
    posix_spawn_file_actions_t value;
    FileActions() { posix_spawn_file_actions_init(&value); }
    ~FileActions() { posix_spawn_file_actions_destroy(&value); }
};

// The child starts with no signal blocked and the default action for SIGPIPE, whatever
// this process set for itself.
pid_t spawn(const ProgramSpawn& program, bool detached)
{
    CommandVectors vectors(program);
    Attributes attributes;
    sigset_t none;
    sigemptyset(&none);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes.value, &none);
    posix_spawnattr_setsigdefault(&attributes.value, &pipe);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (detached)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes.value, flags);
    FileActions actions;
    // Only a waited child gets /dev/null as input; a detached one keeps this process's input.
    if (!detached)
        posix_spawn_file_actions_addopen(&actions.value, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.program.c_str(), &actions.value, &attributes.value,
                                  vectors.arguments(), vectors.environment());
    // posix_spawn returns its error instead of setting errno, so the error is copied into errno
    // for callers that read it after -1.
    if (error != 0) {
        errno = error;
        return -1;
    }
    return pid;
}

int reap(pid_t pid)
{
    int status = 0;
    pid_t reaped = 0;
    // waitpid is retried when a signal interrupts it.
    do
        reaped = ::waitpid(pid, &status, 0);
    while (reaped < 0 && errno == EINTR);
    // The result is -1 when a signal ended the child or waitpid failed, for example when the child
    // was already reaped.
    return reaped == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

pid_t spawnDetached(const ProgramSpawn& program)
{
    const pid_t pid = spawn(program, true);
    // The program has started whatever happens here: a process out of threads leaves a
    // zombie until it ends itself, rather than reporting a start that did happen as failed.
    if (pid > 0) {
        try {
            // The thread blocks in waitpid until the child ends. If no thread can be made, the
            // exception is swallowed and the pid is still returned.
            std::thread([pid] { reap(pid); }).detach();
        } catch (const std::system_error&) {
        }
    }
    return pid;
}

pid_t spawnWaited(const ProgramSpawn& program)
{
    return spawn(program, false);
}

std::optional<int> waitForChild(pid_t pid, int timeoutMs)
{
    // On timeout the child is killed and then reaped, so no zombie stays, and the caller gets
    // nullopt rather than an exit code.
    if (!waitForProcessEnd(pid, timeoutMs)) {
        ::kill(pid, SIGKILL);
        reap(pid);
        return std::nullopt;
    }
    return reap(pid);
}

} // namespace zrv
