#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace zrv {

// URLs by number, in memory, with the URLs that hold each run of three characters:
// finding the URLs that contain a text looks at the few that hold its rarest run,
// not at every URL, however many a cache has gathered.
class UrlCacheIndex
{
public:
    void clear();
    void add(qint64 id, const QString& url);
    void remove(qint64 id);
    // The URLs that contain text (letter case counts), by ascending number.
    QList<qint64> containing(const QString& text) const;

private:
    QHash<qint64, QString> m_urls;
    QHash<quint64, QSet<qint64>> m_holders; // of each run of three characters
};

} // namespace zrv
