#include "machine/Machine.h"
#include "registry/RegistryStore.h"
#include "support/ProgramRun.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

using namespace zrv;

// A process that opens its machine's registry a second time (an install journal undoing
// a run beside the wizard's own machine) keeps seeing what other processes write, also
// when another process's last connection ends.
TEST(RegistryProcesses, ASecondConnectionLeavesTheFirstUpToDate)
{
    test::TestMachine tm;
    RegistryStore& first = tm.machine().registry();
    ASSERT_EQ(first.createKey(HKEY_CURRENT_USER, "Software\\First"), ERROR_SUCCESS);
    {
        RegistryStore second(tm.root() / "registry.db");
        EXPECT_EQ(second.openKey(HKEY_CURRENT_USER, "Software\\First"), ERROR_SUCCESS);
    }
    RegistryStore kept(tm.root() / "registry.db");
    for (const char* key : {"HKCU\\Software\\Other", "HKCU\\Software\\Later"}) {
        SCOPED_TRACE(key);
        const test::ProgramResult added =
            test::runBuilt("zrv-machine", {QStringLiteral("reg"), QStringLiteral("add"),
                                           QString::fromLatin1(key), QStringLiteral("/f")});
        ASSERT_EQ(added.exitCode, 0) << added.errText().toStdString();
        const QString path = QString::fromLatin1(key).mid(5);
        EXPECT_EQ(first.openKey(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
        EXPECT_EQ(kept.openKey(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
    }
}
