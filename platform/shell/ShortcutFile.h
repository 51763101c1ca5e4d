#pragma once

#include <QString>

namespace zrv {

// One shortcut as the scripting shell's shortcut object holds it.
struct ShortcutSettings
{
    QString targetPath; // a full path; %NAME% references are expanded on the machine
    QString arguments;
    QString workingDirectory;
    QString iconLocation; // "path, index"; the index is 0 when missing
    QString description;
    int windowStyle = 1; // 1 normal, 3 maximized, 7 minimized; any other counts as 1
};

// Writes the shortcut as a shell link file at a Windows path of the machine, replacing
// what is there in one step (a reader sees the old file or the new one). Throws
// ComError: 70 when the user may not write there, E_INVALIDARG for a target that is no
// full path or a text too long for the format, 0x80070003 when the folder is missing,
// 0x80070005 when the file cannot be written.
void saveShortcut(const QString& linkPath, const ShortcutSettings& settings);

// Whether a shell link file is at a Windows path of the machine; a file there that does
// not begin as one (cut short by a full disk) is none. Never throws.
bool isShortcutFile(const QString& linkPath);

} // namespace zrv
