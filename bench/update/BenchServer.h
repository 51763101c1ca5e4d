#pragma once

#include "HttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <mutex>

namespace zrv::bench {

// The bench's setup server on 127.0.0.1: answers GET of a path with the body put
// there, 404 otherwise. Built on the reference service's listener (keep-alive, one
// thread per connection), so the bench needs no test code.
class BenchServer final : public service::HttpHandler
{
public:
    BenchServer(); // throws std::runtime_error when it cannot listen
    ~BenchServer() override;

    void put(const QByteArray& path, const QByteArray& body);
    QString url(const QString& path) const; // path without its leading "/"

    service::HttpResponse handle(const service::HttpRequest& request) override;

private:
    std::mutex m_mutex;
    QHash<QByteArray, QByteArray> m_bodies;
    service::HttpServer m_http;
};

} // namespace zrv::bench
