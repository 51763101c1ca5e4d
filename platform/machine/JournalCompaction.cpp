#include "machine/JournalCompaction.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace zrv {
namespace {

// What a committed run's records set back when it is undone, upper-cased as the
// machine compares names.
struct Covered
{
    QSet<QString> keys; // created: everything below them goes with them
    QSet<QString> values;
    QSet<QString> files;
    QSet<QString> folders;

    static QString valueId(const QString& key, const QString& name)
    {
        return key + u'\n' + name.toUpper();
    }

    void add(const QJsonObject& op)
    {
        const QString kind = op.value(QStringLiteral("kind")).toString();
        const QString target = op.value(QStringLiteral("target")).toString().toUpper();
        if (kind == QLatin1String("key-create"))
            keys.insert(target);
        else if (kind == QLatin1String("value-write"))
            values.insert(valueId(target, op.value(QStringLiteral("value")).toString()));
        else if (kind == QLatin1String("file-write"))
            files.insert(target);
        else if (kind == QLatin1String("folder-create"))
            folders.insert(target);
    }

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

    bool covers(const QJsonObject& op) const
    {
        const QString kind = op.value(QStringLiteral("kind")).toString();
        const QString target = op.value(QStringLiteral("target")).toString().toUpper();
        if (kind == QLatin1String("key-create") || kind == QLatin1String("tree-delete"))
            return keyOrParentCreated(target);
        if (kind == QLatin1String("value-write"))
            return keyOrParentCreated(target) ||
                   values.contains(valueId(target, op.value(QStringLiteral("value")).toString()));
        if (kind == QLatin1String("file-write"))
            return files.contains(target);
        if (kind == QLatin1String("folder-create"))
            return folders.contains(target);
        return false;
    }
};

struct Record
{
    int run;
    QJsonObject object;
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
        if (tab < 0 || error.error != QJsonParseError::NoError || run <= 0)
            return std::nullopt;
        const QString event = object.value(QStringLiteral("event")).toString();
        if (event == QLatin1String("begin"))
            order.append(run);
        else if (event == QLatin1String("commit") || event == QLatin1String("rollback") ||
                 event == QLatin1String("uninstall"))
            ends.insert(run, event);
        records.append({run, object});
    }
    const auto committed = [&ends](int run) { return ends.value(run) == QLatin1String("commit"); };
    const auto over = [&ends](int run) {
        return ends.contains(run) && ends.value(run) != QLatin1String("commit");
    };

    // What each committed run sets back, and what those begun before a run set back.
    QHash<int, Covered> earlier;
    Covered sofar;
    for (const int run : order) {
        earlier.insert(run, sofar);
        if (committed(run))
            for (const Record& record : records)
                if (record.run == run && record.object.contains(QStringLiteral("op")))
                    sofar.add(record.object.value(QStringLiteral("op")).toObject());
    }

    JournalCompaction compaction;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        const QJsonObject op = record.object.value(QStringLiteral("op")).toObject();
        const bool needless =
            record.object.contains(QStringLiteral("op")) &&
            (over(record.run) || (committed(record.run) && earlier[record.run].covers(op)));
        if (!needless) {
            compaction.records.append(lines[i]);
            continue;
        }
        ++compaction.dropped;
        const QString backup = op.value(QStringLiteral("backup")).toString();
        if (!backup.isEmpty())
            compaction.backups.append(backup);
    }
    return compaction;
}

} // namespace zrv
