/*
 * Turns a scripting shortcut's settings into a shell link file on the machine's drive, and tells
 * whether a file there is one. saveShortcut maps the link's Windows path to a host path. linkData
 * then expands the target, records its current facts, works out its path from the link's folder
 * and splits the icon location, and the content is encoded and written. Everything is encoded
 * before the drive is touched, so a setting that does not fit leaves an existing file as it was.
 */
#include "shell/ShortcutFile.h"

#include "com/ComError.h"
#include "com/ComTypes.h"
#include "machine/Machine.h"
#include "machine/MachineDrive.h"
#include "shell/ShellLinkFormat.h"

#include <QFile>
#include <QRegularExpression>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace zrv {
namespace {

const QString Source = QStringLiteral("WshShortcut.Save");
constexpr HRESULT PathNotFound = hresult(0x80070003u);
constexpr HRESULT AccessDenied = hresult(0x80070005u);

constexpr std::uint32_t FileAttributeDirectory = 0x10;
constexpr std::uint32_t FileAttributeArchive = 0x20;
// Seconds from 1601-01-01, where FILETIME counts from, to 1970-01-01.
constexpr std::int64_t FileTimeEpochOffset = 11644473600;

[[noreturn]] void fail(HRESULT status, const QString& linkPath, const QString& reason)
{
    throw ComError(status, Source,
                   QStringLiteral("Unable to save shortcut \"%1\": %2").arg(linkPath, reason));
}

// Example: tv_sec 0 (1970) gives 11644473600 × 10,000,000 = 116444736000000000; tv_nsec is cut to
// whole 100 ns units, so 150 ns adds 1.
std::uint64_t fileTime(const statx_timestamp& time)
{
    return static_cast<std::uint64_t>((time.tv_sec + FileTimeEpochOffset) * 10'000'000 +
                                      time.tv_nsec / 100);
}

// What the target is now; a target that is missing or off the machine's drive gives
// no facts, as a link to a file that does not exist yet has none.
ShellLinkTargetFacts factsOf(const Machine& machine, const QString& targetPath)
{
    fs::path host;
    try {
        host = machine.mapPath(targetPath);
    } catch (const std::exception&) {
        return {};
    }
    struct statx info
    {
    };
    if (statx(AT_FDCWD, host.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return {};
    ShellLinkTargetFacts facts;
    facts.attributes = S_ISDIR(info.stx_mode) ? FileAttributeDirectory : FileAttributeArchive;
    // Not every file system keeps a birth time; without one, the creation time stays 0, meaning
    // unknown.
    if (info.stx_mask & STATX_BTIME)
        facts.creationTime = fileTime(info.stx_btime);
    facts.accessTime = fileTime(info.stx_atime);
    facts.writeTime = fileTime(info.stx_mtime);
    facts.size = static_cast<std::uint32_t>(info.stx_size);
    return facts;
}

QStringList pathParts(const QString& windowsPath)
{
    return QString(windowsPath)
        .replace(QLatin1Char('/'), QLatin1Char('\\'))
        .split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The target as seen from the link's folder, names compared as the platform does
// (letter case ignored); empty when they are on different drives.
QString relativePath(const QString& linkFolder, const QString& target)
{
    const QStringList from = pathParts(linkFolder);
    const QStringList to = pathParts(target);
    if (from.isEmpty() || to.isEmpty() ||
        from.first().compare(to.first(), Qt::CaseInsensitive) != 0)
        return {};
    qsizetype common = 0;
    // The target's last part is never counted as common, so it always appears in the result.
    // Folder C:\Users\me\Desktop and target C:\Tools\x.exe share only C:, giving
    // ..\..\..\Tools\x.exe. Folder C:\a and target C:\a\x.exe give .\x.exe. Folder C:\a\b and
    // target C:\a\b give ..\b.
    while (common < from.size() && common < to.size() - 1 &&
           from[common].compare(to[common], Qt::CaseInsensitive) == 0)
        ++common;
    const qsizetype ups = from.size() - common;
    const QString prefix = ups == 0 ? QStringLiteral(".\\") : QStringLiteral("..\\").repeated(ups);
    return prefix + to.mid(common).join(QLatin1Char('\\'));
}

bool isFullPath(const QString& path)
{
    // Matches a drive letter, a colon and a backslash, as in C:\x; C:x and \\server\share do not
    // match. Slashes were turned into backslashes before, so C:/x passes.
    static const QRegularExpression drivePath(QStringLiteral("^[A-Za-z]:\\\\"));
    return drivePath.match(path).hasMatch();
}

void splitIconLocation(const QString& location, ShellLinkData& link)
{
    // The last comma splits, so a comma inside the path survives: "C:\a,b.ico, 2" gives path
    // C:\a,b.ico and index 2. A non-numeric index reads as 0.
    const qsizetype comma = location.lastIndexOf(QLatin1Char(','));
    link.iconPath = (comma < 0 ? location : location.left(comma)).trimmed();
    link.iconIndex = comma < 0 ? 0 : location.mid(comma + 1).trimmed().toInt();
}

ShellLinkData linkData(const Machine& machine, const QString& linkFolder,
                       const ShortcutSettings& settings)
{
    ShellLinkData link;
    const QString given = settings.targetPath.trimmed();
    link.targetPath = machine.expandEnvironment(given).replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The given text is kept only when expansion or slash replacement changed it, and its presence
    // makes encodeShellLink add the target's environment block.
    if (link.targetPath != given)
        link.targetWithReferences = given;
    if (!link.targetPath.isEmpty()) {
        if (!isFullPath(link.targetPath))
            throw ShellLinkFieldError(
                QStringLiteral("the target \"%1\" is no full path").arg(given).toStdString());
        link.target = factsOf(machine, link.targetPath);
        link.relativePath = relativePath(linkFolder, link.targetPath);
    }
    link.description = settings.description;
    link.workingDirectory = settings.workingDirectory;
    link.arguments = settings.arguments;
    splitIconLocation(settings.iconLocation, link);
    const int style = settings.windowStyle;
    // Only 3 and 7 are kept; 0, 2 or any other value is saved as 1.
    link.showCommand = style == 3 || style == 7 ? static_cast<std::uint32_t>(style) : 1;
    return link;
}

} // namespace

void saveShortcut(const QString& linkPath, const ShortcutSettings& settings)
{
    const Machine& machine = Machine::current();
    fs::path host;
    try {
        host = machine.mapPath(linkPath);
    } catch (const std::exception& error) {
        // A link path the machine cannot map reports PathNotFound before anything else is tried.
        fail(PathNotFound, linkPath, QString::fromUtf8(error.what()));
    }
    QByteArray content;
    try {
        const QString linkFolder = machine.windowsPath(host.parent_path());
        content = encodeShellLink(linkData(machine, linkFolder, settings));
    } catch (const ShellLinkFieldError& error) {
        fail(E_INVALIDARG, linkPath, QString::fromUtf8(error.what()));
    }
    machine.requireWritable(host);
    std::error_code ec;
    if (!fs::is_directory(host.parent_path(), ec))
        fail(PathNotFound, linkPath, QStringLiteral("the folder does not exist"));
    // writeDriveFile returns an empty reason on success; anything else becomes AccessDenied, with
    // that reason as the text.
    if (const QString reason = writeDriveFile(host, content); !reason.isEmpty())
        fail(AccessDenied, linkPath, reason);
}

bool isShortcutFile(const QString& linkPath)
{
    try {
        QFile file(QString::fromStdString(Machine::current().mapPath(linkPath).string()));
        // Reads only the 76 header bytes; a shorter file, an unreadable one, or a path mapPath
        // rejects gives false.
        return file.open(QIODevice::ReadOnly) && isShellLink(file.read(ShellLinkHeaderBytes));
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace zrv
