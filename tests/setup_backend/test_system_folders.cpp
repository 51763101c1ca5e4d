/*
 * Checks that systemFolder and programFilesFolder return the machine's folders 37 and 38 without a
 * trailing backslash, and fall back to fixed paths when the machine gives no answer.
 */
#include "install/SystemFolders.h"
#include "machine/Machine.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

using namespace zrv;
using namespace zrv::setup;
using zrv::test::TestMachine;

TEST(SystemFolders, TheMachineNamesTheFoldersWithoutATrailingBackslash)
{
    TestMachine tm;
    EXPECT_EQ(systemFolder(), tm.machine().specialFolder(37));
    EXPECT_EQ(programFilesFolder(), tm.machine().specialFolder(38));
    EXPECT_FALSE(systemFolder().endsWith(u'\\'));
    EXPECT_FALSE(programFilesFolder().endsWith(u'\\'));
}

TEST(SystemFolders, WithoutAnAnswerTheUsualFoldersStandIn)
{
    TestMachine tm;
    // The machine's folder no longer holds one.
    std::filesystem::remove_all(tm.root());
    // Pointing the current machine at the removed root leaves nothing to ask, so both calls use
    // their fallbacks.
    Machine::setCurrentRoot(tm.root());

    EXPECT_EQ(systemFolder(), QStringLiteral("c:\\windows\\system32"));
    EXPECT_EQ(programFilesFolder(), QStringLiteral("c:\\Program Files"));
}
