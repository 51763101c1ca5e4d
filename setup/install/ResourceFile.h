#pragma once

#include <QString>

namespace zrv::setup {

// Writes the program's resource (name, type as programResource finds it) as the whole
// content of the file at a Windows path of the machine, as writeMachineFile does. Every
// failure (no resource, no folder, a refused write) leaves what was there; callers go
// on regardless, the result is for those that want to know.
bool writeResourceToFile(const QString& name, const QString& type, const QString& targetPath);

} // namespace zrv::setup
