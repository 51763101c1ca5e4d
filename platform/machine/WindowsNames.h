#pragma once

#include <QString>

namespace zrv {

// What no Windows file or folder name may be, shared by every reader of Windows paths.

// A device's name ("CON", "nul.txt", "COM1 ", "LPT9.log"): opening it reaches the device,
// never a file, whatever the case and the extension.
bool isDeviceName(const QString& name);

// A character that no name may hold: a control character or one of \ / : * ? " < > |.
bool isForbiddenNameCharacter(QChar c);

bool hasForbiddenNameCharacter(const QString& name);

} // namespace zrv
