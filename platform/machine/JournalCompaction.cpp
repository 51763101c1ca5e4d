/*
 * Decides which install journal records can be dropped. Every line is first parsed into its run
 * number, any end event and any operation. Then, walking the runs in the order they began, Covered
 * gathers what each committed run sets back, and each run is paired with what the committed runs
 * begun before it cover. A record with an operation goes when its run is over, or when its run
 * committed and an earlier committed run covers the same target.
 */
#include "machine/JournalCompaction.h"

#include "machine/InstallOperation.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace zrv {
namespace {

using Kind = InstallOperation::Kind;

// What a committed run's records set back when it is undone, upper-cased as the
// machine compares names.
struct Covered
{
    QSet<QString> keys; // created: everything below them goes with them
    QSet<QString> values;
    QSet<QString> files;
    QSet<QString> folders;

    static QString valueId(const InstallOperation& operation)
    {
        // Joining with a newline keeps the same value name under different keys apart.
        return operation.target.toUpper() + u'\n' + operation.valueName.toUpper();
    }

    void add(const InstallOperation& operation)
    {
        const QString target = operation.target.toUpper();
        switch (operation.kind) {
        case Kind::KeyCreate:
            keys.insert(target);
            break;
        case Kind::ValueWrite:
            values.insert(valueId(operation));
            break;
        case Kind::FileWrite:
            files.insert(target);
            break;
        case Kind::FolderCreate:
            folders.insert(target);
            break;
        case Kind::TreeDelete:
        case Kind::ProcessStart:
            break;
        }
    }

    // Walks up by backslashes: "HKLM\SOFTWARE\A\B" is checked as itself, then "HKLM\SOFTWARE\A",
    // "HKLM\SOFTWARE" and "HKLM".
    bool keyOrParentCreated(QString key) const
    {
        for (;;) {
            if (keys.contains(key))
                return true;
            const qsizetype up = key.lastIndexOf(u'\\');
            if (up < 0)
                return false;
            key.truncate(up);
        }
    }

    bool covers(const InstallOperation& operation) const
    {
        const QString target = operation.target.toUpper();
        switch (operation.kind) {
        case Kind::KeyCreate:
        // Covered by a created key at or above it, because undoing that creation removes the whole
        // tree.
        case Kind::TreeDelete:
            return keyOrParentCreated(target);
        case Kind::ValueWrite:
            return keyOrParentCreated(target) || values.contains(valueId(operation));
        case Kind::FileWrite:
            return files.contains(target);
        case Kind::FolderCreate:
            return folders.contains(target);
        case Kind::ProcessStart:
            break;
        }
        return false;
    }
};

struct Record
{
    int run;
    std::optional<InstallOperation> operation; // none for a run's own lines
};

} // namespace

std::optional<JournalCompaction> compactJournal(const QList<QByteArray>& lines)
{
    QList<Record> records;
    QList<int> order; // runs as they began
    QHash<int, QString> ends;
    for (const QByteArray& line : lines) {
        const qsizetype tab = line.lastIndexOf('\t');
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line.left(tab), &error).object();
        const int run = object.value(QStringLiteral("run")).toInt();
        // With no tab, tab is -1 and left() returns the whole line, so the tab check is what
        // rejects it; a run number that is missing or not positive fails too.
        if (tab < 0 || error.error != QJsonParseError::NoError || run <= 0)
            return std::nullopt;
        const QString event = object.value(QStringLiteral("event")).toString();
        if (event == QLatin1String("begin"))
            order.append(run);
        else if (event == QLatin1String("commit") || event == QLatin1String("rollback") ||
                 event == QLatin1String("uninstall"))
            ends.insert(run, event);
        Record record{run, std::nullopt};
        if (object.contains(QStringLiteral("op"))) {
            try {
                record.operation =
                    InstallOperation::fromJson(object.value(QStringLiteral("op")).toObject());
            } catch (const InstallJournalError&) {
                return std::nullopt;
            }
        }
        records.append(record);
    }
    const auto committed = [&ends](int run) { return ends.value(run) == QLatin1String("commit"); };
    const auto over = [&ends](int run) {
        return ends.contains(run) && ends.value(run) != QLatin1String("commit");
    };

    // What each committed run sets back, and what those begun before a run set back.
    QHash<int, Covered> earlier;
    Covered sofar;
    for (const int run : order) {
        // The snapshot is taken before the run's own records are added, so a run is never compared
        // with itself.
        earlier.insert(run, sofar);
        if (committed(run))
            for (const Record& record : records)
                if (record.run == run && record.operation)
                    sofar.add(*record.operation);
    }

    JournalCompaction compaction;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        // Runs with no end event, such as one still in progress, keep all their records.
        const bool needless = record.operation &&
                              (over(record.run) || (committed(record.run) &&
                                                    earlier[record.run].covers(*record.operation)));
        if (!needless) {
            compaction.records.append(lines[i]);
            continue;
        }
        ++compaction.dropped;
        // The backup of a dropped record is reported, because no kept record needs its old bytes.
        if (!record.operation->backup.isEmpty())
            compaction.backups.append(record.operation->backup);
    }
    return compaction;
}

} // namespace zrv
