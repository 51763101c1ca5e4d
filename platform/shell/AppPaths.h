#pragma once

#include <QString>

namespace zrv {

class RegistryStore;

// The machine's register of programs that the shell starts by their bare name
// ("outlook.exe", "msimn"): below the key
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths
// one key a program, named as its file, whose unnamed value is its Windows path.

// The Windows path registered for a bare program name (".exe" added when it has no
// extension), environment references expanded; empty when the name is no bare file
// name or nothing is registered for it.
QString registeredProgram(const QString& name);

// Registers a program's Windows path under its file name; the registry's status.
long registerProgram(RegistryStore& registry, const QString& fileName, const QString& windowsPath);

} // namespace zrv
