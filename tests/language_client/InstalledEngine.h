#pragma once

// The dictionary service installed on a test machine as the setup program installs it:
// the library dropped into the system folder as zrv_language.dll and registered by the
// registration tool. Clients here never link the library.

#include "platform/Machine.h"
#include "tests/support/TestMachine.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>

namespace zrv::test {

inline QString systemLibraryPath(Machine& machine)
{
    return machine.specialFolder(37) + QStringLiteral("\\zrv_language.dll");
}

// regsvr32's exit status.
inline int runRegsvr32(const QStringList& arguments)
{
    QProcess process;
    process.start(QString::fromStdString((TestMachine::binaryDir() / "regsvr32").string()), arguments);
    if (!process.waitForFinished(30000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

inline void installEngine(Machine& machine)
{
    const std::filesystem::path target = machine.mapPath(systemLibraryPath(machine));
    std::filesystem::copy_file(TestMachine::binaryDir() / "libzrv_language.so", target,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(runRegsvr32({QStringLiteral("/s"), systemLibraryPath(machine)}), 0);
}

} // namespace zrv::test
