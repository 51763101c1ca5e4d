#pragma once

#include <QString>
#include <QStringList>

namespace zrv::setup {

// Where the files of the installed release go: for every file entry that the saved
// copy of the release descriptor (a Windows path) lists for the wizard's language and
// typeVersion, its destination (placeholders replaced, installPath for "[APP_PATH]")
// followed by its name. Empty when the copy is missing or unreadable.
QStringList releaseFileTargets(const QString& localCopy);

// The targets that hold no file on the machine.
QStringList missingFiles(const QStringList& targets);

} // namespace zrv::setup
