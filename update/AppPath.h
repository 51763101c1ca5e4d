#pragma once

#include <QString>

namespace zrv {

// The installation folder the setup program recorded (HKCU\Software\Zorva, "Path"),
// shared by every engine of the process. Ends with "\"; empty when not recorded.
void readAppPath();
QString appPath();

} // namespace zrv
