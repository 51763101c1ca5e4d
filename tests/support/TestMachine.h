#pragma once

#include "machine/Machine.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <filesystem>

namespace zrv::test {

// A fresh machine, made in a temporary folder and made the process's current machine
// (and ZRV_MACHINE, for the programs a test starts) for the test's lifetime.
class TestMachine
{
public:
    TestMachine();
    ~TestMachine();

    std::filesystem::path root() const;
    Machine& machine();

    // The source tree, for test data read when the test runs.
    static std::filesystem::path sourceDir();
    // The folder holding the built programs and libraries.
    static std::filesystem::path binaryDir();

private:
    QTemporaryDir m_dir;
    bool m_hadRoot;
    QByteArray m_previousRoot;
};

} // namespace zrv::test
