#pragma once

// The dictionary service installed on a test machine as the setup program installs it:
// the library dropped into the system folder as zrv_language.dll and registered by the
// registration tool. Clients here never link the library.

#include "machine/Machine.h"
#include "support/ProgramRun.h"
#include "support/TestMachine.h"

#include <QStringList>
#include <filesystem>
#include <gtest/gtest.h>

namespace zrv::test {

inline QString systemLibraryPath(Machine& machine)
{
    return machine.specialFolder(37) + QStringLiteral("\\zrv_language.dll");
}

inline void installEngine(Machine& machine)
{
    const std::filesystem::path target = machine.mapPath(systemLibraryPath(machine));
    std::filesystem::copy_file(TestMachine::binaryDir() / "libzrv_language.so", target,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(runBuilt("regsvr32", {QStringLiteral("/s"), systemLibraryPath(machine)}).exitCode, 0);
}

} // namespace zrv::test
