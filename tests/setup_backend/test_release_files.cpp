/*
 * Tests releaseFileTargets, which reads a saved copy of the setup descriptor and lists where each
 * release file goes, and missingFiles, which filters a list of paths. EnglishFreeInstallation
 * fixes the language to english, the release type to FREE and the install path. Its TestMachine
 * maps the Windows-style paths onto host files that writeHost creates. The expected lists show
 * [APP_PATH] and [OS_SYSTEM] replaced by the install and system folders, while literal
 * destinations are kept.
 */
#include "PayloadFiles.h"
#include "install/ReleaseFiles.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

using namespace zrv;
using namespace zrv::setup;
using namespace zrv::test;

namespace {

const QString InstallPath = QStringLiteral("C:\\Program Files\\zorva\\");
const QString LocalCopy = InstallPath + QStringLiteral("oi_setup.xml");

// A free installation in English.
class EnglishFreeInstallation
{
public:
    EnglishFreeInstallation()
    {
        target.typeVersion = QStringLiteral("FREE");
        target.installPath = InstallPath;
    }
    Machine& machine() { return m_machine.machine(); }
    QStringList releaseFileTargets(const QString& localCopy) const
    {
        return setup::releaseFileTargets(localCopy, QStringLiteral("english"), target);
    }

    // The install target whose type and path releaseFileTargets reads; a test may change it after
    // construction.
    setup::InstallTarget target;

private:
    TestMachine m_machine;
};

} // namespace

TEST(ReleaseFiles, TheSavedCopyNamesEachFileAtItsDestination)
{
    EnglishFreeInstallation installation;
    // Files come from zorvaDlls, winDlls and othersFiles in document order. The empty languageFile
    // element adds nothing, as the expected list shows.
    writeHost(installation.machine().mapPath(LocalCopy),
              "<setup><english><FREE number=\"43\">"
              "<zorvaDlls><zrv_outlook.dll destination=\"[APP_PATH]\"/></zorvaDlls>"
              "<winDlls><msxml3.dll destination=\"[OS_SYSTEM]\\\"/></winDlls>"
              "<languageFile/>"
              "<othersFiles><Zrv_SysTray.exe destination=\"[APP_PATH]\"/>"
              "<readme.txt destination=\"C:\\docs\\\"/></othersFiles>"
              "</FREE></english></setup>");
    // The system folder is the machine's windir variable plus SYSTEM32, which [OS_SYSTEM] is
    // expected to become.
    const QString system = installation.machine().environmentVariable(QStringLiteral("windir")) +
                           QStringLiteral("\\SYSTEM32\\");

    const QStringList targets = installation.releaseFileTargets(LocalCopy);

    EXPECT_EQ(targets, (QStringList{InstallPath + QStringLiteral("zrv_outlook.dll"),
                                    system + QStringLiteral("msxml3.dll"),
                                    InstallPath + QStringLiteral("Zrv_SysTray.exe"),
                                    QStringLiteral("C:\\docs\\readme.txt")}));
}

TEST(ReleaseFiles, AnotherReleaseTypeOrNoReadableCopyNamesNothing)
{
    EnglishFreeInstallation installation;
    // First with no copy written, then with a copy whose only release is PREMIUM, then with
    // cut-off markup: each gives an empty list, not an error.
    EXPECT_EQ(installation.releaseFileTargets(LocalCopy), QStringList());

    writeHost(installation.machine().mapPath(LocalCopy),
              "<setup><english><PREMIUM><othersFiles><Zrv_SysTray.exe destination=\"[APP_PATH]\"/>"
              "</othersFiles></PREMIUM></english></setup>");
    EXPECT_EQ(installation.releaseFileTargets(LocalCopy), QStringList());

    writeHost(installation.machine().mapPath(LocalCopy), "<setup><english>");
    EXPECT_EQ(installation.releaseFileTargets(LocalCopy), QStringList());
}

TEST(ReleaseFiles, AFolderOrNothingInAFilesPlaceIsMissing)
{
    EnglishFreeInstallation installation;
    const QString present = InstallPath + QStringLiteral("Zrv_SysTray.exe");
    const QString folder = InstallPath + QStringLiteral("Edrive.exe");
    const QString absent = InstallPath + QStringLiteral("uninstall.exe");
    writeHost(installation.machine().mapPath(present), "tray");
    std::filesystem::create_directories(installation.machine().mapPath(folder));

    // A directory at a file's path counts as missing, like an absent path. The result keeps the
    // input order and leaves out the regular file.
    EXPECT_EQ(missingFiles({present, folder, absent}), (QStringList{folder, absent}));
}
