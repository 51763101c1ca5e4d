#include "machine/MachineFolders.h"

#include "com/ComError.h"
#include "machine/Machine.h"
#include "machine/MachineDrive.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace zrv {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t PathFileAccessError = 75;
constexpr std::int32_t PathNotFound = 76;

[[noreturn]] void fail(std::int32_t number, const QString& windowsPath, const QString& reason)
{
    const QString text = number == PathNotFound ? QStringLiteral("Path not found")
                                                : QStringLiteral("Path/File access error");
    throw ComError(number, QStringLiteral("Machine"),
                   QStringLiteral("%1: %2 (%3)").arg(text, windowsPath, reason));
}

// The folder's host path, once the machine lets its programs change it.
fs::path writableFolder(const QString& windowsPath)
{
    const Machine& machine = Machine::current();
    fs::path folder;
    try {
        folder = machine.mapPath(windowsPath);
    } catch (const PathError& error) {
        fail(PathNotFound, windowsPath, QString::fromUtf8(error.what()));
    }
    machine.requireWritable(folder);
    return folder;
}

} // namespace

void makeFolder(const QString& windowsPath)
{
    const fs::path folder = writableFolder(windowsPath);
    std::error_code error;
    if (makeDriveFolder(folder, error))
        return;
    if (!error)
        fail(PathFileAccessError, windowsPath, QStringLiteral("it exists"));
    fail(error == std::errc::no_such_file_or_directory ? PathNotFound : PathFileAccessError,
         windowsPath, QString::fromStdString(error.message()));
}

void removeFolder(const QString& windowsPath)
{
    const fs::path folder = writableFolder(windowsPath);
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error)))
        fail(PathNotFound, windowsPath, QStringLiteral("no such folder"));
    // Removes only an empty folder: the call refuses any other.
    if (::rmdir(folder.c_str()) != 0)
        fail(PathFileAccessError, windowsPath,
             QString::fromStdString(std::generic_category().message(errno)));
}

} // namespace zrv
