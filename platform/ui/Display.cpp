/*
 * Reads environment variables to tell whether windows can reach a person, and chooses Qt's
 * offscreen platform otherwise.
 */
#include "ui/Display.h"

#include <QByteArray>
#include <QtGlobal>

namespace zrv {

bool displayNamed()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

bool windowPlatformNamed()
{
    return displayNamed() || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

void useOffscreenWithoutDisplay()
{
    if (!windowPlatformNamed())
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

} // namespace zrv
