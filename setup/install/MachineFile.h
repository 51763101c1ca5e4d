#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>

namespace zrv::setup {

// Writes content as the whole file at a Windows path of the machine, when the user
// may write there (Machine::requireWritable). The file is written beside its target
// and renamed over it, so a process that has the old file open or loaded keeps the
// old one and nothing ever sees half a file. Every failure leaves what was there and
// gives false.
bool writeMachineFile(const QString& targetPath, const QByteArray& content);

// What answers to a Windows path of the machine (letter case ignored); a path that the
// machine cannot hold holds nothing.
std::filesystem::file_status machinePathStatus(const QString& path);

// Whether a file or folder of that name exists on the machine.
inline bool machineFileExists(const QString& path)
{
    return std::filesystem::exists(machinePathStatus(path));
}
// Whether the path names a file (not a folder), or a folder.
inline bool machineHoldsFile(const QString& path)
{
    return std::filesystem::is_regular_file(machinePathStatus(path));
}
inline bool machineHoldsFolder(const QString& path)
{
    return std::filesystem::is_directory(machinePathStatus(path));
}

} // namespace zrv::setup
