#pragma once

#include "com/ComServer.h"

namespace zrv {

// The machine's scripting shell, created by the ProgID "WScript.Shell" as on Windows.
// Its one member the system needs, CreateShortcut(link path), gives a shortcut object
// with the properties TargetPath, Arguments, WorkingDirectory, IconLocation,
// Description and WindowStyle, and Save, which writes the link file (saveShortcut).
// A new shortcut object starts empty, also for a path where a link exists already.
inline constexpr Guid CLSID_WshShell = Guid::literal("{72C24DD5-D70A-438B-8A42-98424B88AFB8}");
inline constexpr const char* ProgId_WshShell = "WScript.Shell";

// The description for the component library's entry points and its registration.
const ComServer& scriptingShellServer();

} // namespace zrv
