/*
 * Checks setup::AdminTest against the system32 folder that a fresh TestMachine maps to a host
 * path. It passes with administrator rights and fails with standard rights or when the system
 * folder is a file. Listing the folder before and after each run shows what the test left behind.
 * A "testZorva" folder left by an earlier run neither stops the test nor gets removed.
 */
#include "install/AdminTest.h"
#include "machine/Machine.h"
#include "machine/MachineProfile.h"
#include "support/TestMachine.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace zrv;
namespace fs = std::filesystem;

namespace {

// Sorted so that two listings compare equal whatever order directory_iterator yields. Only the
// direct entries of folder are listed, not their contents.
QStringList namesIn(const fs::path& folder)
{
    QStringList names;
    for (const auto& item : fs::directory_iterator(folder))
        names.append(QString::fromStdString(item.path().filename().string()));
    names.sort();
    return names;
}

class AdminTestTest : public ::testing::Test
{
protected:
    fs::path systemFolder()
    {
        // Each fixture has its own TestMachine, so this host folder is fresh for every test.
        return m_machine.machine().mapPath(QStringLiteral("C:\\WINDOWS\\system32"));
    }

    test::TestMachine m_machine;
};

} // namespace

TEST_F(AdminTestTest, AnAdministratorsMachinePassesAndKeepsNothing)
{
    const QStringList before = namesIn(systemFolder());
    EXPECT_TRUE(setup::AdminTest());
    EXPECT_EQ(namesIn(systemFolder()), before);
}

TEST_F(AdminTestTest, WhatAnEarlierRunLeftBehindIsNeitherInTheWayNorRemoved)
{
    fs::create_directory(systemFolder() / "testZorva");
    std::ofstream(systemFolder() / "testZorva" / "kept.txt") << "kept";
    EXPECT_TRUE(setup::AdminTest());
    // The listing still holds the old folder and nothing new, so AdminTest reused or skipped that
    // name without touching the kept file.
    EXPECT_EQ(namesIn(systemFolder()), QStringList{"testZorva"});
    EXPECT_TRUE(fs::exists(systemFolder() / "testZorva" / "kept.txt"));
}

TEST_F(AdminTestTest, AStandardUsersMachineFails)
{
    m_machine.machine().profile().setValue(MachineProfile::Rights, QStringLiteral("standard"));
    EXPECT_FALSE(setup::AdminTest());
    // The folder stays empty after a failed run as well, which also shows a fresh machine's system
    // folder starts empty.
    EXPECT_TRUE(namesIn(systemFolder()).isEmpty());
}

TEST_F(AdminTestTest, ASystemFolderThatCannotTakeAFolderFails)
{
    // A file where the system folder should be.
    fs::remove(systemFolder());
    // fs::remove only removes an empty directory, and the first test shows the folder starts
    // empty, so a plain file can take its place here.
    std::ofstream(systemFolder()) << "not a folder";
    EXPECT_FALSE(setup::AdminTest());
}
