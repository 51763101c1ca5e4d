#include "ReleaseDestination.h"

#include "machine/Machine.h"

namespace zrv {

QString releaseDestination(const QString& destination, const QString& appPath)
{
    QString result = destination;
    if (result.contains(QLatin1String("[OS_SYSTEM]"))) {
        const Machine& machine = Machine::current();
        result.replace(QLatin1String("[OS_SYSTEM]"),
                       releaseSystemFolder(machine.environmentVariable(QStringLiteral("windir")),
                                           machine.environmentVariable(QStringLiteral("OS"))),
                       Qt::CaseSensitive);
    }
    result.replace(QLatin1String("[APP_PATH]"), appPath, Qt::CaseSensitive);
    return result;
}

QString releaseSystemFolder(const QString& windir, const QString& os)
{
    return windir + (os.isEmpty() ? QStringLiteral("\\SYSTEM") : QStringLiteral("\\SYSTEM32"));
}

} // namespace zrv
