#include "FileInstaller.h"

#include "FileDigest.h"
#include "ReleaseDestination.h"
#include "com/ComError.h"
#include "machine/Debug.h"
#include "machine/Machine.h"
#include "machine/MachineDrive.h"
#include "net/HttpRequest.h"
#include "process/Processes.h"

#include <QStringList>
#include <system_error>

namespace zrv {
namespace {

namespace fs = std::filesystem;

QString quoted(const QString& path)
{
    return u'"' + path + u'"';
}

QString hostText(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

bool createFolder(const QString& windowsPath)
{
    try {
        const Machine& machine = Machine::current();
        const fs::path folder = machine.mapPath(windowsPath);
        std::error_code error;
        if (fs::is_directory(folder, error))
            return true;
        machine.requireWritable(folder);
        makeDriveFolder(folder, error);
        return fs::is_directory(folder, error);
    } catch (const std::exception& error) {
        trace(QStringLiteral("folder %1 not created: %2")
                  .arg(windowsPath, QString::fromUtf8(error.what())));
        return false;
    }
}

// Beside the target, hidden, so that a pass never leaves a part file under the target's name.
fs::path freshFileFor(const fs::path& target)
{
    return target.parent_path() / ("." + target.filename().string() + ".zrv-new");
}

// A program file is runnable by its name on the platform; here it needs the execute bits.
void markProgram(const fs::path& file, const QString& name)
{
    if (!name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return;
    std::error_code error;
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, error);
}

} // namespace

QString FileInstaller::replacePlaceholders(const QString& destination) const
{
    return releaseDestination(destination, m_appPath);
}

bool FileInstaller::makePath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QStringList parts = path.split(u'\\');
    QString prefix;
    bool complete = true;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        prefix += parts[i] + u'\\';
        if (!parts[i].contains(u':'))
            complete = createFolder(prefix.chopped(1)) && complete;
    }
    if (!parts.last().isEmpty())
        complete = createFolder(path) && complete;
    return complete;
}

FileInstaller::Fetch FileInstaller::fetchChecked(const FileInfo& entry, const fs::path& fresh,
                                                 QString* failure)
{
    const bool digest = !entry.sha256.isEmpty();
    try {
        if (!HttpRequest::downloadToFile(entry.location + entry.Name, fresh,
                                         digest ? HttpRequest::Completeness::CheckedByCaller
                                                : HttpRequest::Completeness::Marked,
                                         failure))
            return Fetch::Failed;
    } catch (const std::exception& error) {
        *failure = QString::fromUtf8(error.what());
        trace(QStringLiteral("download of %1 failed: %2").arg(entry.Name, *failure));
        return Fetch::Failed;
    }
    if (!digest || sha256OfFile(fresh) == entry.sha256)
        return Fetch::Ready;
    *failure = QStringLiteral("its content does not match its sha256");
    trace(QStringLiteral("%1 not installed: %2").arg(entry.Name, *failure));
    std::error_code ignored;
    fs::remove(fresh, ignored);
    return Fetch::Rejected;
}

void FileInstaller::unregisterFile(const QString& target)
{
    try {
        m_programs.startAndWait(QStringLiteral("regsvr32 /s /u ") + quoted(target),
                                WindowStyle::MinimizedFocus, UnregisterTimeoutMs);
    } catch (const ComError& error) {
        trace(QStringLiteral("unregistration of %1 not started: %2")
                  .arg(target, error.description()));
    }
}

void FileInstaller::registerFile(const QString& target)
{
    try {
        m_programs.start(QStringLiteral("regsvr32  /s ") + quoted(target),
                         WindowStyle::MinimizedFocus);
    } catch (const ComError& error) {
        trace(
            QStringLiteral("registration of %1 not started: %2").arg(target, error.description()));
    }
}

QString FileInstaller::installFile(const FileInfo& entry)
{
    const QString destination = replacePlaceholders(entry.destination);
    const QString target = destination + entry.Name;
    if (m_digestsRequired && entry.sha256.isEmpty()) {
        const QString refusal =
            QStringLiteral("the signed release gives no sha256 for it, so nothing proves it");
        trace(QStringLiteral("%1 refused: %2").arg(target, refusal));
        return refusal;
    }
    fs::path hostTarget;
    try {
        hostTarget = m_folders.hostTarget(destination, entry.Name);
        Machine::current().requireWritable(hostTarget);
    } catch (const std::exception& error) {
        trace(QStringLiteral("%1 skipped: %2").arg(target, QString::fromUtf8(error.what())));
        return QString::fromUtf8(error.what());
    }

    std::error_code error;
    const fs::path fresh = freshFileFor(hostTarget);
    QString failure;
    const Fetch fetch = fetchChecked(entry, fresh, &failure);
    if (fetch == Fetch::Rejected)
        return failure; // neither installed nor registered again: the old file stays as it was
    if (fetch == Fetch::Ready) {
        if (fs::exists(hostTarget, error))
            unregisterFile(target);
        markProgram(fresh, entry.Name);
        try {
            moveIntoDriveFile(fresh, hostTarget, error);
        } catch (const ComError& e) {
            fs::remove(fresh, error);
            return e.description();
        }
        if (error) {
            failure = QString::fromStdString(error.message());
            trace(QStringLiteral("%1 not replaced: %2").arg(hostText(hostTarget), failure));
            fs::remove(fresh, error);
        } else {
            m_folders.placed(hostTarget);
        }
    }
    if (fs::exists(hostTarget, error))
        registerFile(target);
    return failure;
}

} // namespace zrv
