#include "browser/NavigationHeaders.h"

#include <QStringList>

namespace zrv {

void NavigationHeaders::setHeaders(const QString& headers)
{
    m_headers.clear();
    const QStringList lines = QString(headers)
                                  .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString name = line.left(colon).trimmed();
        if (colon < 0 || name.isEmpty() || name.contains(QLatin1Char(' ')))
            continue;
        m_headers.append({name.toLatin1(), line.mid(colon + 1).trimmed().toLatin1()});
    }
}

void NavigationHeaders::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    for (const auto& [name, value] : m_headers)
        info.setHttpHeader(name, value);
}

} // namespace zrv
