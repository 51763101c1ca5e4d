#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <filesystem>
#include <system_error>

namespace zrv {

// The one way the programs change the files and folders of a machine's drive; its
// writers check the machine's rights first. Each change is recorded in the process's
// install journal, when one is open, before it is made, and one that cannot be recorded
// is not made (ComError 75). So undoing a run takes back what it did and nothing else,
// and no writer has to remember to record.

// A file to be written whole, beside its place and renamed into it on commit(), so that
// it is never seen half written. Throws ComError when its change cannot be recorded.
class DriveFile : public QSaveFile
{
public:
    explicit DriveFile(const std::filesystem::path& hostPath);
};

// Writes content as the whole file; empty when it is written, else why not (a full disk
// included), with what was there left as it was. Throws as DriveFile does.
QString writeDriveFile(const std::filesystem::path& hostPath, const QByteArray& content);
// Puts fresh, a file made beside hostPath that no run records, in its place.
void moveIntoDriveFile(const std::filesystem::path& fresh, const std::filesystem::path& hostPath,
                       std::error_code& error);
// Removes the file; false when there was none or it could not be removed (error says).
bool removeDriveFile(const std::filesystem::path& hostPath, std::error_code& error);
// Makes the folder as std::filesystem::create_directory does: its parent must exist.
bool makeDriveFolder(const std::filesystem::path& hostPath, std::error_code& error);

} // namespace zrv
