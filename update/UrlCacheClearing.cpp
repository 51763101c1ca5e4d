#include "UrlCacheClearing.h"

#include "machine/Debug.h"
#include "machine/Machine.h"
#include "net/UrlCache.h"

#include <stdexcept>

namespace zrv {

QStringList clearUrlCache(const QString& text)
{
    try {
        return UrlCache::of(Machine::current())->deleteNormalEntriesContaining(text);
    } catch (const std::exception& error) {
        trace(QStringLiteral("URL cache not cleared: %1").arg(QString::fromUtf8(error.what())));
        return {};
    }
}

} // namespace zrv
