#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <functional>
#include <optional>

namespace zrv::service {

// The SHA-256 (hex) of what each file is served as, kept until the file changes
// on disk: another inode, size, modification or status-change time (to the
// nanosecond). A file modified within the last second is hashed afresh on every
// call, since a second change in the same clock tick would leave its times as
// they were.
class FileDigests
{
public:
    using Load = std::function<std::optional<QByteArray>()>;

    // `load` gives the served bytes of the file at `path`; nothing when there are none.
    std::optional<QByteArray> digest(const QString& path, const Load& load);

private:
    struct Stamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry
    {
        Stamp stamp;
        QByteArray digest;
    };

    static std::optional<Stamp> stamp(const QString& path);

    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};

} // namespace zrv::service
