/*
 * Gives each test a fresh machine in its own temporary folder and makes it the process's current
 * machine. On destruction it puts ZRV_MACHINE back as it was and resets the current machine. The
 * static folders come from environment variables, falling back to the working folder.
 */
#include "TestMachine.h"

#include <cstdlib>

namespace zrv::test {

TestMachine::TestMachine()
    : m_hadRoot(qEnvironmentVariableIsSet("ZRV_MACHINE")), m_previousRoot(qgetenv("ZRV_MACHINE"))
{
    Machine::setCurrentRoot(root());
    Machine::create(root());
}

TestMachine::~TestMachine()
{
    // Restores the earlier value, or its absence, so later tests see the environment the process
    // had before this machine.
    if (m_hadRoot)
        qputenv("ZRV_MACHINE", m_previousRoot);
    else
        qunsetenv("ZRV_MACHINE");
    Machine::resetCurrent();
}

std::filesystem::path TestMachine::root() const
{
    return std::filesystem::path(m_dir.path().toStdString()) / "machine";
}

Machine& TestMachine::machine()
{
    return Machine::current();
}

std::filesystem::path TestMachine::sourceDir()
{
    const char* dir = std::getenv("ZRV_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

std::filesystem::path TestMachine::binaryDir()
{
    const char* dir = std::getenv("ZRV_BINARY_DIR");
    return dir ? std::filesystem::path(dir) / "bin" : std::filesystem::current_path();
}

} // namespace zrv::test
