#include "UrlCacheClearing.h"

#include "platform/Debug.h"
#include "platform/Machine.h"
#include "platform/UrlCache.h"

#include <stdexcept>

namespace zrv {

QStringList clearUrlCache(const QString& text)
{
    QStringList deleted;
    try {
        UrlCache cache(Machine::current());
        for (const UrlCacheEntry& entry : cache.entries()) {
            if ((entry.type & UrlCacheType::Normal) == 0 || !entry.url.contains(text, Qt::CaseSensitive))
                continue;
            if (cache.deleteEntry(entry.url))
                deleted.append(entry.url);
        }
    } catch (const std::exception& error) {
        trace(QStringLiteral("URL cache not cleared: %1").arg(QString::fromUtf8(error.what())));
    }
    return deleted;
}

} // namespace zrv
