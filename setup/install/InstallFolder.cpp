#include "install/InstallFolder.h"

#include "config/WizardState.h"
#include "install/MachineFile.h"
#include "machine/MachineFolders.h"

#include <exception>

namespace zrv::setup {
namespace {

void createMissingFolder(const QString& folder)
{
    if (machineFileExists(folder))
        return;
    try {
        makeFolder(folder);
    } catch (const std::exception& error) {
        trace(QStringLiteral("folder %1 not made: %2").arg(folder, QString::fromUtf8(error.what())));
    }
}

} // namespace

QString installFolderIn(const QString& parent)
{
    const QString separator = parent.endsWith(u'\\') ? QString() : QStringLiteral("\\");
    return parent + separator + QStringLiteral("zorva\\");
}

void createInstallFolders(const QString& installPath)
{
    createMissingFolder(installPath.chopped(1));
    createMissingFolder(installPath + QStringLiteral("plugins"));
}

} // namespace zrv::setup
