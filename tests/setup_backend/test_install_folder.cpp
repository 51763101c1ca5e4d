/*
 * Covers the two install-folder helpers. installFolderIn is a pure join that appends "zorva\" to a
 * parent with exactly one backslash between them. createInstallFolders makes the folder and its
 * "plugins" subfolder on the TestMachine's mapped drive, making any missing parents. It can run
 * twice on the same folder and throws when a file blocks the path.
 */
#include "install/InstallFolder.h"
#include "support/TestMachine.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace zrv;
using namespace zrv::setup;

TEST(InstallFolder, JoinsZorvaToTheParentWithOneBackslash)
{
    // A parent that already ends in a backslash gets no second one, and the parent's letter case
    // is kept as given.
    const struct
    {
        const char* parent;
        const char* installPath;
    } cases[] = {
        {"C:\\Program Files", "C:\\Program Files\\zorva\\"},
        {"C:\\", "C:\\zorva\\"},
        {"D:\\", "D:\\zorva\\"},
        {"C:\\program files", "C:\\program files\\zorva\\"},
        {"C:\\apps\\", "C:\\apps\\zorva\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(installFolderIn(QString::fromLatin1(c.parent)), QLatin1String(c.installPath))
            << c.parent;
}

TEST(InstallFolder, MakesTheFolderAndItsPluginsFolderWhereMissing)
{
    test::TestMachine tm;
    for (const char* installPath : {"C:\\zorva\\", "C:\\Program Files\\zorva\\"}) {
        SCOPED_TRACE(installPath);
        const QString folder = QString::fromLatin1(installPath);
        // The test checks the result through the host path that the machine maps the Windows path
        // to.
        createInstallFolders(folder);
        EXPECT_TRUE(std::filesystem::is_directory(
            tm.machine().mapPath(folder + QStringLiteral("plugins"))));
        // A second installation finds both and goes on.
        createInstallFolders(folder);
        EXPECT_TRUE(std::filesystem::is_directory(
            tm.machine().mapPath(folder + QStringLiteral("plugins"))));
    }
}

// A chosen folder whose parents are missing is made whole; one that cannot be made
// fails the step instead of leaving the product without a folder.
TEST(InstallFolder, MakesMissingParentsAndSaysWhenAFolderCannotBeMade)
{
    test::TestMachine tm;
    createInstallFolders(QStringLiteral("C:\\Programs\\Mail\\zorva\\"));
    EXPECT_TRUE(
        std::filesystem::is_directory(tm.machine().mapPath("C:\\Programs\\Mail\\zorva\\plugins")));

    // A plain file named "taken" sits where a parent folder must go, so making "C:\taken\zorva\"
    // cannot succeed and must throw.
    std::ofstream(tm.machine().mapPath("C:\\taken")) << "a file";
    EXPECT_THROW(createInstallFolders(QStringLiteral("C:\\taken\\zorva\\")), std::exception);
}
