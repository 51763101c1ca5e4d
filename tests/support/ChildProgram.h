#pragma once

#include <QStringList>
#include <filesystem>
#include <sys/types.h>

namespace zrv::test {

// A program a test starts as its own child, on a machine of its choice (ZRV_MACHINE),
// and reaps. Still running when it goes out of scope, it is killed.
class ChildProgram
{
public:
    // Starts program (a host path) with arguments and returns once it runs; the test
    // fails when it cannot.
    ChildProgram(const std::filesystem::path& program, const QStringList& arguments,
                 const std::filesystem::path& machineRoot);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t pid() const { return m_pid; }
    void signal(int number) const;
    // Waits for its end: the signal that ended it, 0 for an exit of its own, -1 when it
    // did not end within timeoutMs.
    int waitForEnd(int timeoutMs = 30000);
    // Whether it has not been reaped, nor asked to end by anyone: sends SIGTERM and
    // expects that to be what ends it, so a kill sent earlier shows even when the
    // kernel had not finished it yet.
    bool leftAlone();

private:
    QByteArray environment() const;

    pid_t m_pid = -1;
    bool m_reaped = false;
};

// program as name (a link) in folder, for a process that is listed by that name.
std::filesystem::path linkedProgram(const std::filesystem::path& folder, const char* name,
                                    const std::filesystem::path& program = "/bin/sleep");

} // namespace zrv::test
