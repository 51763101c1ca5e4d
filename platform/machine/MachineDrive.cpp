#include "machine/MachineDrive.h"

#include "machine/InstallJournal.h"
#include "machine/WholeFile.h"

namespace fs = std::filesystem;

namespace zrv {
namespace {

void recordFileChange(const fs::path& hostPath)
{
    if (InstallJournal* journal = InstallJournal::active())
        journal->recordFileChange(hostPath);
}

} // namespace

DriveFile::DriveFile(const fs::path& hostPath)
    : QSaveFile(QString::fromStdString(hostPath.string()))
{
    recordFileChange(hostPath);
}

QString writeDriveFile(const fs::path& hostPath, const QByteArray& content)
{
    DriveFile file(hostPath);
    return writeWhole(file, content);
}

void moveIntoDriveFile(const fs::path& fresh, const fs::path& hostPath, std::error_code& error)
{
    recordFileChange(hostPath);
    fs::rename(fresh, hostPath, error);
}

bool removeDriveFile(const fs::path& hostPath, std::error_code& error)
{
    recordFileChange(hostPath);
    return fs::remove(hostPath, error);
}

bool makeDriveFolder(const fs::path& hostPath, std::error_code& error)
{
    if (InstallJournal* journal = InstallJournal::active())
        journal->recordFolderCreation(hostPath);
    return fs::create_directory(hostPath, error);
}

} // namespace zrv
