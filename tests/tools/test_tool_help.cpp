// Every program of the project answers --help with its usage on stdout and exit code 0.

#include "support/ProgramRun.h"
#include "support/QtPrinters.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

namespace {

TEST(ToolHelp, EveryToolPrintsItsUsageAndSucceeds)
{
    zrv::test::TestMachine machine; // a tool that touched a machine would touch this one
    const struct
    {
        const char* tool;
        const char* usage;
    } cases[] = {
        {"zrv-machine", "Usage: zrv-machine "}, {"zrv-lang", "usage: zrv-lang "},
        {"zrv-update", "usage: zrv-update "},   {"regsvr32", "Usage: regsvr32 "},
        {"zrv-service", "usage: zrv-service "}, {"uninstall", "Usage: uninstall "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const zrv::test::ProgramResult result =
            zrv::test::runBuilt(c.tool, {QStringLiteral("--help")});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.outText().startsWith(QLatin1String(c.usage))) << result.out.constData();
        EXPECT_EQ(result.errText(), QString());
    }
}

} // namespace
