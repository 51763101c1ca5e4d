/*
 * Builds the installation folder path inside a chosen parent and creates it with its plugins
 * subfolder. Missing parent folders are made first, by recursion along the backslash-separated
 * path.
 */
#include "install/InstallFolder.h"

#include "install/MachineFile.h"
#include "machine/Debug.h"
#include "machine/MachineFolders.h"

namespace zrv::setup {
namespace {

// A chosen folder may not exist yet: it is made, parents first.
void createMissingFolder(const QString& folder)
{
    if (machineFileExists(folder))
        return;
    const qsizetype parentEnd = folder.lastIndexOf(u'\\');
    // Values above 2 stop the recursion at the drive. For C:\a\b it recurses to C:\a, whose last
    // backslash is at index 2, so C:\a is made but C: itself is never made.
    if (parentEnd > 2)
        createMissingFolder(folder.left(parentEnd));
    makeFolder(folder);
}

} // namespace

QString installFolderIn(const QString& parent)
{
    const QString separator = parent.endsWith(u'\\') ? QString() : QStringLiteral("\\");
    return parent + separator + QStringLiteral("zorva\\");
}

void createInstallFolders(const QString& installPath)
{
    // chopped(1) drops the trailing backslash, so lastIndexOf finds the last folder's parent
    // instead of an empty name.
    createMissingFolder(installPath.chopped(1));
    createMissingFolder(installPath + QStringLiteral("plugins"));
}

} // namespace zrv::setup
