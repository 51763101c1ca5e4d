#include "BenchServer.h"

#include <stdexcept>

namespace zrv::bench {

BenchServer::BenchServer()
{
    QString error;
    if (!m_http.bind(0, &error) || !m_http.start(*this, &error))
        throw std::runtime_error(error.toStdString());
}

BenchServer::~BenchServer()
{
    m_http.stop();
}

void BenchServer::put(const QByteArray& path, const QByteArray& body)
{
    std::lock_guard lock(m_mutex);
    m_bodies.insert(path, body);
}

QString BenchServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_http.port()).arg(path);
}

service::HttpResponse BenchServer::handle(const service::HttpRequest& request)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_bodies.constFind(request.path);
    if (found == m_bodies.constEnd())
        return service::HttpResponse::text(404, "not found");
    service::HttpResponse response;
    response.contentType = "application/octet-stream";
    response.body = *found;
    return response;
}

} // namespace zrv::bench
