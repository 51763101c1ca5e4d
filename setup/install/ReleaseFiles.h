#pragma once

#include "config/InstallTarget.h"

#include <QString>
#include <QStringList>

namespace zrv::setup {

// Where the files of the installed release go: for every file entry that the saved
// copy of the release descriptor (a Windows path) lists for the language and the
// target's typeVersion, its destination (placeholders replaced, the target's
// installPath for "[APP_PATH]") followed by its name. Empty when the copy is missing or
// unreadable.
QStringList releaseFileTargets(const QString& localCopy, const QString& language,
                               const InstallTarget& target);

// The targets that hold no file on the machine.
QStringList missingFiles(const QStringList& targets);

} // namespace zrv::setup
