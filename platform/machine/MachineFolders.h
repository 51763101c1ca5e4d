#pragma once

#include <QString>

namespace zrv {

// The platform's folder making and removing on the process's machine, by Windows
// path, each checked against the user's rights first (Machine::requireWritable).
// Failures throw ComError as the automation language raises them: 70 "Permission
// denied", 75 "Path/File access error", 76 "Path not found".

// Makes one folder in an existing one; an existing folder is an access error.
void makeFolder(const QString& windowsPath);
// Removes an empty folder; a file, a link or a folder with anything in it is not removed.
void removeFolder(const QString& windowsPath);

} // namespace zrv
