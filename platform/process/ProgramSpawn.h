#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace zrv {

// A host program to start: the file, its arguments (the program itself is argv[0]) and
// the whole environment it gets.
struct ProgramSpawn
{
    std::filesystem::path program;
    QStringList arguments;
    QProcessEnvironment environment;
};

// Starts the program without copying this process (posix_spawn), so that a start costs
// the same in a small tool and in the wizard with its browser engine. Standard output
// and error are this process's. Returns the process id, or -1 with errno set.
//
// Detached: a session of its own, this process's input, and nobody waits for it (it is
// reaped when it ends, so that no zombie stays behind).
pid_t spawnDetached(const ProgramSpawn& spawn);
// Waited: no input; the caller must wait for it with waitForChild.
pid_t spawnWaited(const ProgramSpawn& spawn);

// Waits at most timeoutMs for a child started by spawnWaited. Its exit code (-1 when a
// signal ended it); none when the time was up, and then it has been killed.
std::optional<int> waitForChild(pid_t pid, int timeoutMs);

} // namespace zrv
