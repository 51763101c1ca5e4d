/*
 * Returns a shell special folder's path ending in a backslash, so callers can append file names
 * directly.
 */
#include "install/SpecialFolderPath.h"

#include "SpecialFolders.h"

namespace zrv::setup {

QString specialFolderPath(int id)
{
    const QString folder = getFolderPath(id, 0);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('\\');
}

} // namespace zrv::setup
