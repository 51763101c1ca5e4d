/*
 * Serves byte bodies, put under request paths, from an in-process listener on 127.0.0.1. The
 * public constructor first builds credentials: none for Http, otherwise a new authority and a
 * certificate it issues for 127.0.0.1. It then binds a port and starts the listener with this
 * object as the handler. put and handle share m_bodies under m_mutex, because handle runs on the
 * listener's connection threads while the bench is still putting bodies.
 */
#include "BenchServer.h"

#include "CertificateAuthority.h"

#include <optional>
#include <stdexcept>

namespace zrv::bench {

BenchServer::Credentials BenchServer::credentials(Scheme scheme)
{
    if (scheme == Scheme::Http)
        return {};
    QString error;
    const std::optional<service::CertificateAuthority> authority =
        service::CertificateAuthority::create(&error);
    const std::optional<service::IssuedCertificate> certificate =
        authority ? authority->issue({QStringLiteral("127.0.0.1")}, &error) : std::nullopt;
    if (!certificate)
        throw std::runtime_error(error.toStdString());
    return {authority->certificatePem(), {certificate->certificatePem, certificate->keyPem}};
}

BenchServer::BenchServer(Scheme scheme) : BenchServer(credentials(scheme)) {}

// No certificate makes the listener a plain one.
BenchServer::BenchServer(const Credentials& credentials)
    : m_authorityPem(credentials.authorityPem), m_http(credentials.tls)
{
    QString error;
    // Port 0 lets the system pick a free port, which url() later reads back from the listener.
    if (!m_http.bind(0, &error) || !m_http.start(*this, &error))
        throw std::runtime_error(error.toStdString());
}

BenchServer::~BenchServer()
{
    // The listener stops before the members are destroyed, so no connection thread is still
    // calling handle on a half-destroyed object.
    m_http.stop();
}

void BenchServer::put(const QByteArray& path, const QByteArray& body)
{
    std::lock_guard lock(m_mutex);
    m_bodies.insert(path, body);
}

QString BenchServer::url(const QString& path) const
{
    return QStringLiteral("%1://127.0.0.1:%2/%3")
        .arg(m_http.usesTls() ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_http.port())
        .arg(path);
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
