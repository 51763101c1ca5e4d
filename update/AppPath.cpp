#include "AppPath.h"

#include "Registry.h"
#include "registry/RegistryStore.h"

namespace zrv {
namespace {

QString& processAppPath()
{
    static QString path;
    return path;
}

} // namespace

void readAppPath()
{
    processAppPath() =
        getKeyValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Zorva"), QStringLiteral("Path"))
            .toString();
}

QString appPath()
{
    return processAppPath();
}

} // namespace zrv
