#pragma once

#include <QByteArray>
#include <QString>

namespace zrv::setup {

// Writes content as the whole file at a Windows path of the machine, when the user
// may write there (Machine::requireWritable). The file is written beside its target
// and renamed over it, so a process that has the old file open or loaded keeps the
// old one and nothing ever sees half a file. Every failure leaves what was there and
// gives false.
bool writeMachineFile(const QString& targetPath, const QByteArray& content);

// Whether a file or folder of that name exists on the machine (letter case ignored).
bool machineFileExists(const QString& path);

} // namespace zrv::setup
