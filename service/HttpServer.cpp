#include "HttpServer.h"

#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zrv::service {

namespace {

// Everything one request needs across the library's calls; created from the raw
// URI (which keeps the query string as sent) and freed when the request ends.
struct Exchange
{
    QByteArray uri;
    bool started = false;
    bool bodyTooLarge = false;
    QByteArray body;
    HttpResponse response; // keeps the body alive while a cut-short reply is sent
};

MHD_Result collectHeader(void* target, MHD_ValueKind, const char* key, const char* value)
{
    auto* headers = static_cast<QMap<QByteArray, QByteArray>*>(target);
    headers->insert(QByteArray(key).toLower(), QByteArray(value ? value : ""));
    return MHD_YES;
}

void* onUri(void*, const char* uri, MHD_Connection*)
{
    auto* exchange = new Exchange;
    exchange->uri = uri;
    return exchange;
}

void onCompleted(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode)
{
    delete static_cast<Exchange*>(*context);
    *context = nullptr;
}

// A body that a fault cuts short or slows down, sent piece by piece.
ssize_t readFaultyBody(void* context, uint64_t position, char* buffer, size_t max)
{
    constexpr int SliceMs = 100;
    const auto* exchange = static_cast<const Exchange*>(context);
    const HttpResponse& reply = exchange->response;
    const qint64 size = reply.body.size();
    const qint64 limit = reply.cutAfter >= 0 ? qMin<qint64>(reply.cutAfter, size) : size;
    if (qint64(position) >= limit)
        return qint64(position) >= size ? MHD_CONTENT_READER_END_OF_STREAM
                                        : MHD_CONTENT_READER_END_WITH_ERROR;
    if (reply.bytesPerSecond > 0) {
        QThread::msleep(SliceMs);
        max = qMin<size_t>(max, size_t(qMax<qint64>(1, reply.bytesPerSecond * SliceMs / 1000)));
    }
    const size_t count = qMin<size_t>(max, size_t(limit - qint64(position)));
    std::memcpy(buffer, exchange->response.body.constData() + position, count);
    return ssize_t(count);
}

HttpRequest makeRequest(MHD_Connection* connection, const char* method, Exchange& exchange)
{
    HttpRequest request;
    request.method = method;
    request.target = exchange.uri;
    const qsizetype mark = exchange.uri.indexOf('?');
    request.path =
        QByteArray::fromPercentEncoding(mark < 0 ? exchange.uri : exchange.uri.left(mark));
    if (mark >= 0)
        request.query = exchange.uri.mid(mark + 1);
    MHD_get_connection_values(connection, MHD_HEADER_KIND, collectHeader, &request.headers);
    request.host = request.headers.value("host");
    request.body = exchange.body;
    return request;
}

MHD_Result queue(MHD_Connection* connection, Exchange& exchange, bool closeConnection)
{
    const HttpResponse& reply = exchange.response;
    MHD_Response* response =
        reply.cutAfter >= 0 || reply.bytesPerSecond > 0
            ? MHD_create_response_from_callback(uint64_t(reply.body.size()), 4096, readFaultyBody,
                                                &exchange, nullptr)
            : MHD_create_response_from_buffer(size_t(reply.body.size()),
                                              const_cast<char*>(reply.body.constData()),
                                              MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    if (!reply.contentType.isEmpty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                                reply.contentType.constData());
    for (const auto& [name, value] : reply.headers)
        MHD_add_response_header(response, name.constData(), value.constData());
    if (closeConnection)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result result = MHD_queue_response(connection, unsigned(reply.status), response);
    MHD_destroy_response(response);
    return result;
}

MHD_Result onRequest(void* contextPointer, MHD_Connection* connection, const char*,
                     const char* method, const char*, const char* uploadData, size_t* uploadSize,
                     void** context)
{
    const auto& server = *static_cast<const HttpServer::Context*>(contextPointer);
    auto& exchange = *static_cast<Exchange*>(*context);
    if (!exchange.started) {
        exchange.started = true;
        // What the gate checks in a plain head, checked again for the TLS connections
        // it could not read; refused before any body is read.
        const int fields = MHD_get_connection_values(connection, MHD_HEADER_KIND, nullptr, nullptr);
        if (exchange.uri.size() > server.limits.maxTargetBytes)
            exchange.response = HttpResponse::text(414, "URI Too Long");
        else if (fields > server.limits.maxHeaderFields)
            exchange.response = HttpResponse::text(431, "Request Header Fields Too Large");
        else
            return MHD_YES;
        return queue(connection, exchange, server.closeAfterEachAnswer);
    }
    if (*uploadSize > 0) {
        // Keep reading past the limit so that the client gets a clean answer.
        if (exchange.body.size() + qsizetype(*uploadSize) > server.limits.maxBodyBytes)
            exchange.bodyTooLarge = true;
        else
            exchange.body.append(uploadData, qsizetype(*uploadSize));
        *uploadSize = 0;
        return MHD_YES;
    }
    const HttpRequest request = makeRequest(connection, method, exchange);
    if (exchange.bodyTooLarge)
        exchange.response = HttpResponse::text(413, "Request body too large");
    else if (request.path.contains('\0')) // a file name would end there
        exchange.response = HttpResponse::text(400, "NUL in the request path");
    else
        exchange.response = server.handler->handle(request);
    return queue(connection, exchange, server.closeAfterEachAnswer);
}

} // namespace

HttpServer::HttpServer(const HttpLimits& limits) : m_limits(limits) {}

// The library reads the texts as C strings, which a QByteArray's data always ends as.
HttpServer::HttpServer(const Tls& tls, const HttpLimits& limits) : m_limits(limits), m_tls(tls) {}

HttpServer::~HttpServer()
{
    stop();
}

bool HttpServer::bind(quint16 port, QString* error)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_socket, 511) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                     .arg(port)
                     .arg(qt_error_string(errno));
        stop();
        return false;
    }
    m_port = ntohs(address.sin_port);
    return true;
}

bool HttpServer::start(HttpHandler& handler, QString* error)
{
    m_context = {&handler, m_limits, !usesTls()};
    // Room for the largest head the gate lets through, its fields and the answer's
    // headers; up to 32 KB the library takes it from the heap, not a mapping of its own.
    const size_t memoryLimit = size_t(2 * m_limits.maxHeadBytes);
    // Without TLS the certificate options are skipped: the list ends before them.
    m_daemon = MHD_start_daemon(
        MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL_INTERNAL_THREAD | MHD_USE_NO_LISTEN_SOCKET |
            MHD_USE_ITC | (usesTls() ? MHD_USE_TLS : 0),
        0, nullptr, nullptr, onRequest, &m_context, MHD_OPTION_URI_LOG_CALLBACK, onUri, nullptr,
        MHD_OPTION_NOTIFY_COMPLETED, onCompleted, nullptr, MHD_OPTION_CONNECTION_LIMIT,
        unsigned(m_limits.maxConnections), MHD_OPTION_CONNECTION_TIMEOUT,
        m_limits.idleTimeoutSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, memoryLimit,
        MHD_OPTION_THREAD_STACK_SIZE, size_t(1024 * 1024),
        usesTls() ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, m_tls.certificatePem.constData(),
        MHD_OPTION_HTTPS_MEM_KEY, m_tls.keyPem.constData(), MHD_OPTION_END);
    if (!m_daemon) {
        *error = QStringLiteral("cannot start the HTTP%1 server on port %2")
                     .arg(usesTls() ? QStringLiteral("S") : QString())
                     .arg(m_port);
        return false;
    }
    m_gate = std::make_unique<ConnectionGate>(
        m_socket, m_limits,
        [this](int socket, const sockaddr* address, socklen_t length) {
            return takeConnection(socket, address, length);
        },
        usesTls() ? ConnectionGate::Wait::FirstBytes : ConnectionGate::Wait::Head);
    if (!m_gate->start(error)) {
        stop();
        return false;
    }
    return true;
}

bool HttpServer::takeConnection(int socket, const sockaddr* address, socklen_t length)
{
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_CURRENT_CONNECTIONS);
    if (info && int(info->num_connections) >= m_limits.maxConnections)
        return false;
    // The daemon closes the socket even when it cannot take it.
    MHD_add_connection(m_daemon, socket, address, length);
    return true;
}

void HttpServer::stop()
{
    // No new connection reaches the daemon once the gate has stopped.
    m_gate.reset();
    if (m_daemon) {
        MHD_stop_daemon(m_daemon);
        m_daemon = nullptr;
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

} // namespace zrv::service
