#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

namespace zrv::test {

// A request as the server received it.
struct HttpExchange
{
    QByteArray method;
    QString path;                                     // without the query
    QString query;                                    // without the "?"
    QList<std::pair<QByteArray, QByteArray>> headers; // in the order received
    QByteArray body;
    QString user; // the user who passed the challenge of the route, if it has one

    QByteArray
    header(const QByteArray& name) const; // case-insensitive; first one; empty when absent
};

// What the server answers.
struct HttpReply
{
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0; // wait before answering (ends early when the server stops)
    // Send this many bytes of the body, then close the connection although the
    // Content-Length promised the whole body. -1: the whole body.
    qint64 cutAfter = -1;
    // Send this many bytes of the body, then send nothing until the server stops (or a
    // minute has passed, then close the connection).
    qint64 stallAfter = -1;
    // No Content-Length and no chunks: the body ends where the connection closes.
    bool closeDelimited = false;
    // In chunks, without a Content-Length of the server's own.
    bool chunked = false;
    // Send the body in pieces of trickleBytes, each after a pause of trickleMs.
    qint64 trickleBytes = 0;
    int trickleMs = 0;
    // Sent as the only Content-Length, whatever the body's size; unless chunked, the
    // connection closes after the body. -1: the body's size.
    qint64 declaredLength = -1;

    static HttpReply text(QByteArray body, QByteArray contentType = "text/plain; charset=utf-8",
                          int status = 200);
    HttpReply& addHeader(const QByteArray& name, const QByteArray& value);
};

using HttpHandler = std::function<HttpReply(const HttpExchange&)>;

// A small HTTP server on 127.0.0.1 and a free port, one thread per connection, for the
// duration of a test. Routes are exact paths, or prefixes when they end with "*";
// every method reaches the route's handler; an unknown path gets 404.
class LocalHttpServer
{
public:
    enum class Auth { Basic, Digest };
    // The certificate (chain) the server shows and its key, as PEM text.
    struct Tls
    {
        QByteArray certificatePem;
        QByteArray keyPem;
    };

    LocalHttpServer(); // starts at once; throws std::runtime_error when it cannot
    // Speaks HTTPS only, with this certificate.
    explicit LocalHttpServer(const Tls& tls);
    ~LocalHttpServer(); // stops, ending any delay or stall
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    quint16 port() const;
    QString baseUrl() const;                // "http://127.0.0.1:PORT/" ("https://" with TLS)
    QString url(const QString& path) const; // path with or without a leading "/"

    void route(const QString& path, HttpHandler handler);
    void route(const QString& path, HttpReply reply);
    // The route registered for exactly this path (register it first) answers only a
    // user that passes this challenge (realm "zorva"); others get 401 with the challenge.
    void requireAuth(const QString& path, Auth scheme, const QString& user,
                     const QString& password);

    // Every request received so far, in order of arrival.
    QList<HttpExchange> requests() const;
    int requestCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zrv::test
