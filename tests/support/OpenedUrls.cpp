/*
 * While alive, this object handles http and https for the desktop and records each address it is
 * asked to open, in order.
 */
#include "OpenedUrls.h"

#include <QDesktopServices>

namespace zrv::test {

namespace {
const char* const WebSchemes[] = {"http", "https"};
}

OpenedUrls::OpenedUrls()
{
    for (const char* scheme : WebSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
}

OpenedUrls::~OpenedUrls()
{
    // Removed so that later opens no longer reach this object.
    for (const char* scheme : WebSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void OpenedUrls::open(const QUrl& url)
{
    m_urls.append(url);
}

} // namespace zrv::test
