#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace zrv::service {

struct HttpRequest
{
    QByteArray method;
    QByteArray target;                    // path and query as sent
    QByteArray host;                      // the Host header as sent
    QByteArray path;                      // decoded, without the query
    QByteArray query;                     // without the "?"
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Sends only this many bytes of the body, then drops the connection (fault tests).
    qint64 cutAfter = -1;
    // Sends the body at this many bytes a second, when above 0 (fault tests).
    qint64 bytesPerSecond = 0;

    static HttpResponse text(int status, const QByteArray& message);
    static HttpResponse html(int status, const QByteArray& page);
    static HttpResponse redirect(const QByteArray& location);
    void addHeader(const QByteArray& name, const QByteArray& value)
    {
        headers.append({name, value});
    }
};

// One request in, one response out; called on the connection's own thread.
class HttpHandler
{
public:
    virtual ~HttpHandler() = default;
    virtual HttpResponse handle(const HttpRequest& request) = 0;
};

} // namespace zrv::service
