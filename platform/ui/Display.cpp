#include "ui/Display.h"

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
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace zrv
