#pragma once

#include <QString>

namespace zrv {

// One running instance of a program per machine: a lock on "<root>/.lock-<program>",
// held until the process ends however it ends (the kernel lets it go), never handed to
// the programs it starts.
//
// True when this process holds the lock of program on its machine now (also when it
// already did), false when another process does. Throws std::invalid_argument for a
// program name that is not a plain file name, std::system_error when the lock file
// cannot be opened, NoMachineError when the process has no machine.
bool acquireInstanceLock(const QString& program);

// The lock of the machine's installation, which the programs that change it (the wizard,
// the uninstaller) take, so that one at a time does.
inline const QString InstallationLock = QStringLiteral("installation");

} // namespace zrv
