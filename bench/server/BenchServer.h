#pragma once

#include "HttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <mutex>

namespace zrv::bench {

// The bench's setup server on 127.0.0.1: answers GET of a path with the body put
// there, 404 otherwise. Built on the reference service's listener (one thread per
// connection, each answer closing its connection), so the bench needs no test code.
// Over HTTPS it serves a certificate for 127.0.0.1 from an authority of its own, made
// in memory, which clients must be told to trust.
class BenchServer final : public service::HttpHandler
{
public:
    enum class Scheme { Http, Https };

    explicit BenchServer(Scheme scheme = Scheme::Http); // throws std::runtime_error
    ~BenchServer() override;

    void put(const QByteArray& path, const QByteArray& body);
    QString url(const QString& path) const; // path without its leading "/"
    // The authority's certificate as PEM text; empty over plain HTTP.
    const QByteArray& authorityPem() const { return m_authorityPem; }

    service::HttpResponse handle(const service::HttpRequest& request) override;

private:
    struct Credentials
    {
        QByteArray authorityPem;
        service::HttpServer::Tls tls;
    };
    static Credentials credentials(Scheme scheme);
    explicit BenchServer(const Credentials& credentials);

    std::mutex m_mutex;
    QHash<QByteArray, QByteArray> m_bodies;
    const QByteArray m_authorityPem;
    service::HttpServer m_http;
};

} // namespace zrv::bench
