#pragma once

#include <QString>

namespace zrv::setup {

// installPath with the machine's Program Files folder (the value of the environment
// variable "ProgramFiles", letter case as written) replaced by "%ProgramFiles%", so
// that icon locations follow the folder whatever it is called; a folder elsewhere
// keeps its full path.
QString iconFolder(const QString& installPath);

// A shortcut written through the machine's scripting shell ("WScript.Shell"): a
// normal window, the target and the icon location ("path, index"). Throws when the
// shell cannot be created or the shortcut cannot be saved.
void writeShortcut(const QString& linkPath, const QString& target, const QString& iconLocation);

// The same, only when no shortcut of the link's name exists: the user's own shortcut
// of that name stays as it is. A file there that is not a shortcut (one cut short by a
// full disk) is written over.
void writeShortcutOnce(const QString& linkPath, const QString& target, const QString& iconLocation);

} // namespace zrv::setup
