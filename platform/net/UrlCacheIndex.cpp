/*
 * Keeps each URL under its number and, for every run of three characters it holds, the set of
 * numbers whose URL holds that run; add and remove keep both maps in step, and containing checks
 * only one run's set.
 */
#include "net/UrlCacheIndex.h"

#include <algorithm>

namespace zrv {
namespace {

constexpr qsizetype RunLength = 3;

quint64 runAt(const QString& text, qsizetype at)
{
    // Packs three UTF-16 units into one key, 16 bits each: "abc" gives 0x61 << 32 | 0x62 << 16 |
    // 0x63.
    return quint64(text[at].unicode()) << 32 | quint64(text[at + 1].unicode()) << 16 |
           text[at + 2].unicode();
}

} // namespace

void UrlCacheIndex::clear()
{
    m_urls.clear();
    m_holders.clear();
}

void UrlCacheIndex::add(qint64 id, const QString& url)
{
    // Drops the number's old runs first, so a replaced URL leaves none behind.
    remove(id);
    m_urls.insert(id, url);
    for (qsizetype at = 0; at + RunLength <= url.size(); ++at)
        m_holders[runAt(url, at)].insert(id);
}

void UrlCacheIndex::remove(qint64 id)
{
    const auto found = m_urls.constFind(id);
    if (found == m_urls.constEnd())
        return;
    const QString url = *found;
    m_urls.erase(found);
    for (qsizetype at = 0; at + RunLength <= url.size(); ++at) {
        const auto holders = m_holders.find(runAt(url, at));
        if (holders != m_holders.end() && (holders->remove(id), holders->isEmpty()))
            m_holders.erase(holders);
    }
}

QList<qint64> UrlCacheIndex::containing(const QString& text) const
{
    QList<qint64> candidates;
    if (text.size() < RunLength) {
        candidates = m_urls.keys();
    } else {
        const QSet<qint64>* rarest = nullptr;
        for (qsizetype at = 0; at + RunLength <= text.size(); ++at) {
            const auto holders = m_holders.constFind(runAt(text, at));
            // A run that no URL holds means no URL can hold the whole text.
            if (holders == m_holders.constEnd())
                return {};
            if (!rarest || holders->size() < rarest->size())
                rarest = &*holders;
        }
        candidates = rarest->values();
    }
    QList<qint64> ids;
    for (const qint64 id : candidates) {
        // Sharing one run proves nothing, so each candidate is checked whole.
        if (m_urls.value(id).contains(text, Qt::CaseSensitive))
            ids.append(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace zrv
