#pragma once

#include <QString>
#include <QStringList>

namespace zrv {

// clearUrlCache: deletes from the machine's URL cache every normal entry whose URL
// contains text (letter case counts), so that the next request goes to the server.
// Returns the URLs deleted; a cache that cannot be read deletes nothing.
QStringList clearUrlCache(const QString& text);

} // namespace zrv
