#include "FileDigests.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutexLocker>
#include <ctime>
#include <sys/stat.h>

namespace zrv::service {

namespace {

constexpr qint64 NsPerSecond = 1000000000;

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * NsPerSecond + time.tv_nsec;
}

qint64 nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

} // namespace

std::optional<FileDigests::Stamp> FileDigests::stamp(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Stamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                 nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

std::optional<QByteArray> FileDigests::digest(const QString& path, const Load& load)
{
    const std::optional<Stamp> before = stamp(path);
    if (!before)
        return std::nullopt;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_entries.constFind(path);
        if (it != m_entries.constEnd() && it->stamp == *before)
            return it->digest;
    }
    const std::optional<QByteArray> bytes = load();
    if (!bytes)
        return std::nullopt;
    const QByteArray digest = QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex();
    const bool settled = nowNs() - before->modifiedNs >= NsPerSecond;
    if (settled && stamp(path) == before) {
        QMutexLocker lock(&m_mutex);
        m_entries.insert(path, Entry{*before, digest});
    }
    return digest;
}

} // namespace zrv::service
