/*
 * Captures a machine's state for comparison. It keeps the UTF-8 exports of HKEY_LOCAL_MACHINE and
 * HKEY_CURRENT_USER joined together. It also keeps every entry below drive C, keyed by its path
 * relative to the drive: directories as keys ending in "/" and files mapped to their contents.
 * differencesFrom compares two snapshots and reports added, changed and removed files and registry
 * lines, at most 40 of them.
 */
#include "MachineSnapshot.h"

#include "registry/RegFile.h"
#include "registry/RegistryStore.h"

#include <QDirIterator>
#include <QFile>
#include <QStringList>

namespace zrv::test {

namespace {

// Paths that contain "journal" or end in ".log", in any case, are skipped, such as
// "/Windows/Logs/setup.LOG".
bool leftOut(const QString& relative)
{
    return relative.contains(QLatin1String("journal"), Qt::CaseInsensitive) ||
           relative.endsWith(QLatin1String(".log"), Qt::CaseInsensitive);
}

} // namespace

MachineSnapshot MachineSnapshot::of(Machine& machine)
{
    MachineSnapshot snapshot;
    for (const std::uint32_t root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        snapshot.registry +=
            RegFile::exportKey(machine.registry(), KeyPath{root, {}}, RegFile::Encoding::Utf8);
    const QString drive = QString::fromStdString(machine.driveC().string());
    QDirIterator it(drive, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        // The relative path keeps its leading separator: with the drive at "/m/c", "/m/c/Windows"
        // gives "/Windows".
        QString relative = entry.filePath().mid(drive.size());
        if (leftOut(relative))
            continue;
        // A symbolic link to a directory goes through the file branch. A file that cannot be
        // opened is stored as "(unreadable)", so it still takes part in the comparison.
        if (entry.isDir() && !entry.isSymLink()) {
            snapshot.files.insert(relative + u'/', {});
            continue;
        }
        QFile file(entry.filePath());
        snapshot.files.insert(
            relative, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return snapshot;
}

MachineSnapshot MachineSnapshot::ofRoot(const std::filesystem::path& root)
{
    // A Machine opened at root only for the snapshot.
    Machine machine(root);
    return of(machine);
}

QString MachineSnapshot::differencesFrom(const MachineSnapshot& before) const
{
    QStringList differences;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!before.files.contains(it.key()))
            differences << QStringLiteral("added %1").arg(it.key());
        else if (before.files.value(it.key()) != it.value())
            differences << QStringLiteral("changed %1").arg(it.key());
    }
    for (auto it = before.files.cbegin(); it != before.files.cend(); ++it) {
        if (!files.contains(it.key()))
            differences << QStringLiteral("removed %1").arg(it.key());
    }
    // Lines are compared by presence, not by count or position. An export with the same lines in
    // another order gives only the order message, and a duplicated line is not reported.
    if (registry != before.registry) {
        const QList<QByteArray> now = registry.split('\n');
        const QList<QByteArray> then = before.registry.split('\n');
        for (const QByteArray& line : now) {
            if (!then.contains(line))
                differences
                    << QStringLiteral("registry added: %1").arg(QString::fromUtf8(line).trimmed());
        }
        for (const QByteArray& line : then) {
            if (!now.contains(line))
                differences
                    << QStringLiteral("registry lost: %1").arg(QString::fromUtf8(line).trimmed());
        }
        if (differences.isEmpty())
            differences << QStringLiteral("registry export differs in order");
    }
    // The first 40 differences are joined, one per line; no difference gives an empty string.
    return differences.mid(0, 40).join(u'\n');
}

} // namespace zrv::test
