/*
 * Maps Windows paths on drive C to host paths below one host folder, and host paths back to
 * "C:\..." text. toHost first turns the text into checked folder names with driveComponents. It
 * then walks them down from m_drive with findEntry, which looks for each name whatever its letter
 * case. Each link it meets must resolve inside the drive. toWindows goes the other way: it
 * resolves the host path, checks it lies on the drive, and joins the components below m_drive.
 * Every refusal throws PathError through refuse.
 */
#include "machine/PathMapping.h"

#include "machine/WindowsNames.h"

#include <QStringList>
#include <algorithm>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace zrv {
namespace {

[[noreturn]] void refuse(const QString& windowsPath, const QString& why)
{
    QString shown = windowsPath;
    // The NUL is shown as the two characters \0 so it stays visible and does not end the what()
    // text early when that is read as a C string.
    shown.replace(QChar(0), QStringLiteral("\\0"));
    throw PathError(
        QStringLiteral("cannot map \"%1\" into the machine: %2").arg(shown, why).toStdString());
}

bool isWithin(const fs::path& path, const fs::path& base)
{
    // Compares whole components, so base "/srv/c" holds "/srv/c/x" but not "/srv/cd"; a path equal
    // to base counts as within.
    return std::mismatch(base.begin(), base.end(), path.begin(), path.end()).first == base.end();
}

fs::path normalFolder(const fs::path& path)
{
    fs::path normal = path.lexically_normal();
    // Drops a trailing separator, so "/srv/c/" becomes "/srv/c" and isWithin sees no empty last
    // component; the root "/" has no relative path and stays as it is.
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

// The folder names below the drive, with "." and ".." applied, as the platform
// normalises them (trailing dots and blanks of a name are dropped).
QStringList driveComponents(const QString& windowsPath)
{
    if (windowsPath.contains(QChar(0)))
        refuse(windowsPath, QStringLiteral("it contains a NUL character"));
    QString text = windowsPath;
    text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // A single leading slash such as "/home/x" is a host path; a double one falls through to the
    // network check below.
    if (windowsPath.startsWith(QLatin1Char('/')) && !text.startsWith(QLatin1String("\\\\")))
        refuse(windowsPath, QStringLiteral("a host path is not a Windows path"));
    if (text.startsWith(QLatin1String("\\\\")))
        refuse(windowsPath, QStringLiteral("network and device paths are not on this machine"));
    // Only an ASCII letter followed by a colon starts a usable path; "C:" alone has size 2 and
    // maps to the drive folder itself.
    if (text.size() < 2 || text[1] != QLatin1Char(':') || !text[0].isLetter() ||
        text[0].unicode() > 0x7f)
        refuse(windowsPath, QStringLiteral("a relative path has no place on the drive; "
                                           "give a full path such as C:\\folder"));
    if (text[0].toUpper() != QLatin1Char('C'))
        refuse(windowsPath,
               QStringLiteral("drive %1: is not on this machine (only C:)").arg(text[0].toUpper()));
    // "C:folder" would be relative to a current folder the mapping does not have.
    if (text.size() > 2 && text[2] != QLatin1Char('\\'))
        refuse(windowsPath, QStringLiteral("a path relative to the drive's current folder "
                                           "cannot be mapped; give C:\\..."));

    QStringList names;
    // SkipEmptyParts makes "C:\a\\b" and a trailing separator read as "C:\a\b".
    const QStringList parts = text.mid(2).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QString name : parts) {
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            // Example: "C:\a\..\b" yields ["b"], while "C:\.." climbs past the root and is
            // refused.
            if (names.isEmpty())
                refuse(windowsPath, QStringLiteral("\"..\" climbs above C:\\"));
            names.removeLast();
            continue;
        }
        // Names made only of dots, such as "...", are refused here because the trimming below
        // would make them empty.
        if (name.count(QLatin1Char('.')) == name.size())
            refuse(windowsPath, QStringLiteral("\"%1\" is not a valid name").arg(name));
        // "notes. " becomes "notes", as the platform stores it.
        while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        if (name.isEmpty())
            refuse(windowsPath, QStringLiteral("a folder name is empty"));
        if (hasForbiddenNameCharacter(name))
            refuse(windowsPath,
                   QStringLiteral("\"%1\" holds a character that names cannot hold").arg(name));
        if (isDeviceName(name))
            refuse(windowsPath, QStringLiteral("\"%1\" is a device name").arg(name));
        names.append(name);
    }
    return names;
}

// The entry of folder called name: the exact spelling when it exists, otherwise the
// first (in byte order) whose name matches without regard to case.
std::optional<fs::directory_entry> findEntry(const fs::path& folder, const QString& name)
{
    std::error_code ec;
    fs::directory_entry exact(folder / name.toStdString(), ec);
    // symlink_status looks at the entry itself, so a link whose target is missing still counts as
    // an exact match.
    if (!ec && exact.symlink_status(ec).type() != fs::file_type::not_found && !ec)
        return exact;

    std::optional<fs::directory_entry> best;
    // An error while listing ends the scan, and whatever matched so far is returned, possibly
    // nothing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().native();
        if (QString::fromStdString(candidate).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Byte order puts "ABC" before "abc", so the same match is chosen on every call whatever
        // the listing order.
        if (!best || candidate < best->path().filename().native())
            best = *it;
    }
    return best;
}

} // namespace

// Made absolute and normalised once, so every later isWithin and lexically_relative compares
// against the same spelling.
PathMapping::PathMapping(fs::path driveFolder) : m_drive(normalFolder(fs::absolute(driveFolder))) {}

fs::path PathMapping::toHost(const QString& windowsPath) const
{
    fs::path host = m_drive;
    // Once a name is missing, nothing below it can exist, so later names are appended as given and
    // not searched. Example: with "New" absent, "C:\program files\New\x" gives drive/"Program
    // Files"/New/x.
    bool onDisk = true;
    for (const QString& name : driveComponents(windowsPath)) {
        std::optional<fs::directory_entry> entry;
        if (onDisk)
            entry = findEntry(host, name);
        if (!entry) {
            // Below a missing entry nothing exists: the caller's spelling stands.
            onDisk = false;
            host /= name.toStdString();
            continue;
        }
        std::error_code ec;
        // Each link on the way is checked before it is walked through; the host path keeps the
        // link's own path, not its target.
        if (entry->is_symlink(ec))
            refuseEscapingLink(entry->path(), windowsPath);
        host = entry->path();
    }
    return host;
}

void PathMapping::refuseEscapingLink(const fs::path& link, const QString& windowsPath) const
{
    std::error_code ec;
    // canonical needs every part of the target to exist, so a dangling link or a loop of links is
    // refused.
    const fs::path target = fs::canonical(link, ec);
    if (ec)
        refuse(
            windowsPath,
            QStringLiteral("the link %1 leads nowhere").arg(QString::fromStdString(link.string())));
    if (!isOnDrive(target))
        refuse(windowsPath, QStringLiteral("the link %1 leads outside the machine's drive")
                                .arg(QString::fromStdString(link.string())));
}

bool PathMapping::isOnDrive(const fs::path& resolved) const
{
    std::error_code ec;
    // Resolved on each call, so a drive folder that is itself a link is compared by where it
    // leads; a resolve error counts as off the drive.
    const fs::path drive = fs::weakly_canonical(m_drive, ec);
    return !ec && isWithin(resolved, drive);
}

QString PathMapping::toWindows(const fs::path& hostPath) const
{
    std::error_code ec;
    // normalFolder drops a trailing separator, so "/srv/c/Windows/" reads as "/srv/c/Windows".
    const fs::path path = normalFolder(fs::absolute(hostPath, ec));
    if (ec)
        return {};
    const fs::path resolved = fs::weakly_canonical(path, ec);
    // Resolving first means a path that is textually below the drive but leaves it through a link
    // still gives the empty string.
    if (ec || !isOnDrive(resolved))
        return {};
    // The caller's own spelling of the path, when it names the drive folder directly.
    const fs::path relative = isWithin(path, m_drive)
                                  ? path.lexically_relative(m_drive)
                                  : resolved.lexically_relative(fs::weakly_canonical(m_drive, ec));
    QStringList names;
    for (const fs::path& part : relative) {
        // The drive folder itself gives the relative path ".", so it is skipped and the result is
        // "C:\".
        if (!part.empty() && part != ".")
            names.append(QString::fromStdString(part.native()));
    }
    return QStringLiteral("C:\\") + names.join(QLatin1Char('\\'));
}

} // namespace zrv
