#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QWebEngineUrlRequestInterceptor>

namespace zrv {

// Extra request headers for a page's top-level navigations.
class NavigationHeaders : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // "Name: value" lines separated by CR LF or LF; blanks around names and values are
    // dropped, and a line without a name or a colon is ignored.
    void setHeaders(const QString& headers);
    const QList<QPair<QByteArray, QByteArray>>& headers() const { return m_headers; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QList<QPair<QByteArray, QByteArray>> m_headers;
};

} // namespace zrv
