/*
 * Turns each request into a response. handle first looks up a fault by path and may hold the
 * request. route then picks the setup files, the images, sign-up or WebDAV by the role of the Host
 * name. Finally, handle reshapes the response with the fault's cut, rate and flip. Members are
 * initialized in declaration order, so m_placeholders and m_sessions exist before the members that
 * are handed references to them.
 */
#include "ServiceRouter.h"

#include <cstdio>

namespace zrv::service {

namespace {

void log(const HttpRequest& request, const QByteArray& outcome)
{
    // Each part is cut to a fixed length, and the host and path are percent-encoded except for ":"
    // and "/", so their bytes cannot break the single log line.
    std::fprintf(stderr, "%s %s%s %s\n", request.method.left(16).constData(),
                 request.host.left(128).toPercentEncoding(":").constData(),
                 request.path.left(256).toPercentEncoding("/").constData(), outcome.constData());
}

} // namespace

ServiceRouter::ServiceRouter(const ServiceProfile& profile, const QString& dataDir,
                             AccountStore& accounts, const FaultInjector& faults,
                             const ReleaseSigner* signer)
    : m_hosts(profile), m_placeholders(profile),
      m_setupFiles(dataDir + QStringLiteral("/setup"), "/app/zorvainside/", profile.setupBaseUrl(),
                   m_placeholders, signer),
      m_images(dataDir + QStringLiteral("/images"), "/", {}, m_placeholders),
      m_signup(accounts, m_sessions), m_webDav(accounts), m_faults(faults)
{
}

HttpResponse ServiceRouter::route(const HttpRequest& request)
{
    const std::optional<QString> host = HostRouter::hostName(request.host);
    if (!host)
        return HttpResponse::text(400, "Missing or malformed Host header");
    const HostMatch match = m_hosts.classify(*host);
    switch (match.role) {
    case HostRole::Setup:
        return m_setupFiles.serve(request);
    case HostRole::Image:
        return m_images.serve(request);
    case HostRole::Signup:
        return m_signup.handle(request, match.language);
    case HostRole::WebDav:
        return m_webDav.handle(request);
    case HostRole::Unknown:
        break;
    }
    // 421 tells the client that this server does not answer for the name it asked for.
    return HttpResponse::text(421, "This service does not serve " + host->toUtf8());
}

HttpResponse ServiceRouter::handle(const HttpRequest& request)
{
    const Fault* fault = m_faults.find(request.path);
    if (fault && fault->delayMs > 0) {
        log(request, "held for " + QByteArray::number(fault->delayMs) + " ms");
        m_faults.delay(fault->delayMs);
    }
    // A fault with a status replaces the whole response, so route is never called for that
    // request.
    HttpResponse response = fault && fault->status > 0
                                ? HttpResponse::text(fault->status, "Injected fault")
                                : route(request);
    if (fault && fault->cutAfter != -1)
        response.cutAfter =
            fault->cutAfter == Fault::CutHalf ? response.body.size() / 2 : fault->cutAfter;
    if (fault)
        response.bytesPerSecond = fault->bytesPerSecond;
    // Runs last, on the finished and possibly signed body, and only for an offset inside it; an
    // offset past the end leaves the body unchanged.
    if (fault && fault->flipAt >= 0 && fault->flipAt < response.body.size())
        response.body[fault->flipAt] = char(response.body.at(fault->flipAt) ^ 0x01);
    log(request, QByteArray::number(response.status));
    return response;
}

} // namespace zrv::service
