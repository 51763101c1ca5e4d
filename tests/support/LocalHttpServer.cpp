/*
 * Implements LocalHttpServer on libmicrohttpd, with a loopback daemon and one thread per
 * connection calling onRequest. onRequest builds an HttpExchange from the headers, query and
 * uploaded body. Then ServerCore::answer picks the latest matching route, checks any Basic or
 * Digest challenge, records the request and queues the handler's reply. ServerCore keeps routes
 * and recorded requests under one mutex. A stopping flag with a condition variable lets the
 * destructor end delays, stalls and trickles. queue turns a reply's cut, stall, trickle, chunked,
 * close-delimited and declared-length settings into a buffered or callback-fed response.
 */
#include "LocalHttpServer.h"

#include <QRandomGenerator>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <microhttpd.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <stdexcept>

namespace zrv::test {
namespace {

constexpr const char* kRealm = "zorva";

// With auth empty the route has no challenge; user and password are read only when auth is set.
struct Route
{
    QString path;
    HttpHandler handler;
    std::optional<LocalHttpServer::Auth> auth;
    QString user;
    QString password;

    bool matches(const QString& requestPath) const
    {
        return path.endsWith(u'*') ? requestPath.startsWith(path.chopped(1)) : requestPath == path;
    }
};

class ServerCore;

// Feeds a body that is cut short, stalls or trickles.
struct PartialBody
{
    QByteArray body;
    qint64 sendBytes = 0;
    bool stall = false;
    ServerCore* server = nullptr;
    qint64 trickleBytes = 0;
    int trickleMs = 0;
};

// "a/b" becomes "/a/b"; "/a" stays as it is.
QString normalizedPath(const QString& path)
{
    return path.startsWith(u'/') ? path : u'/' + path;
}

class ServerCore
{
public:
    MHD_Daemon* daemon = nullptr;
    quint16 port = 0;
    bool tls = false;
    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    QList<Route> routes;
    QList<HttpExchange> requests;
    // Random bytes from the constructor, handed to the library as the secret for digest nonces.
    std::array<char, 32> nonceSeed{};

    // Waits up to ms, or less when the server stops; false when it stops.
    bool wait(int ms)
    {
        std::unique_lock lock(mutex);
        // The predicate also covers spurious wakeups, and wait_for returns its final value. So a
        // stop yields false, and a full timeout yields true.
        return !stopped.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }

    std::optional<Route> findRoute(const QString& path) const
    {
        std::lock_guard lock(mutex);
        // The latest route for a path wins, so that a test can replace a reply.
        for (auto it = routes.crbegin(); it != routes.crend(); ++it) {
            if (it->matches(path))
                return *it;
        }
        return std::nullopt;
    }

    MHD_Result answer(MHD_Connection* connection, HttpExchange& exchange);
    bool authorize(MHD_Connection* connection, const Route& route, HttpExchange& exchange,
                   MHD_Result& result);
    MHD_Result queue(MHD_Connection* connection, const HttpReply& reply);
};

// A header without a value is stored with an empty value; MHD_YES lets the iteration go on.
MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value)
{
    static_cast<HttpExchange*>(cls)->headers.append(
        {QByteArray(key), QByteArray(value ? value : "")});
    return MHD_YES;
}

// Rebuilds the query from the arguments as the library hands them over: arguments a=1 and flag
// give "a=1&flag".
MHD_Result collectArgument(void* cls, MHD_ValueKind, const char* key, const char* value)
{
    auto* query = static_cast<QString*>(cls);
    if (!query->isEmpty())
        query->append(u'&');
    query->append(QString::fromUtf8(key));
    if (value)
        query->append(u'=' + QString::fromUtf8(value));
    return MHD_YES;
}

// pos is the next offset the library wants. Below sendBytes it copies up to max bytes; with
// trickling, each piece waits trickleMs first and is at most trickleBytes. For example, sendBytes
// 10 with trickleBytes 4 gives pieces of 4, 4 and 2. A stop during a pause ends the stream with an
// error.
ssize_t readPartial(void* cls, uint64_t pos, char* buf, size_t max)
{
    auto* body = static_cast<PartialBody*>(cls);
    const auto position = static_cast<qint64>(pos);
    if (position < body->sendBytes) {
        qint64 piece = qint64(max);
        if (body->trickleBytes > 0) {
            if (!body->server->wait(body->trickleMs))
                return MHD_CONTENT_READER_END_WITH_ERROR;
            piece = std::min(piece, body->trickleBytes);
        }
        const auto n = static_cast<size_t>(std::min<qint64>(body->sendBytes - position, piece));
        std::memcpy(buf, body->body.constData() + position, n);
        return static_cast<ssize_t>(n);
    }
    // A client that never gives up meets a broken connection after a generous minute
    // instead of hanging its test.
    if (body->stall)
        body->server->wait(60000);
    // Once sendBytes are out, a cut or stall that left part of the body unsent ends the connection
    // with an error; the whole body ends the stream normally.
    return body->sendBytes < body->body.size() ? MHD_CONTENT_READER_END_WITH_ERROR
                                               : MHD_CONTENT_READER_END_OF_STREAM;
}

void freePartial(void* cls)
{
    delete static_cast<PartialBody*>(cls);
}

// The library calls this several times per request. First it calls with state null, when only the
// headers are known. Then it calls once per piece of upload data, and last with uploadSize 0, when
// the body is complete and a reply may be queued.
MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                     const char*, const char* uploadData, size_t* uploadSize, void** state)
{
    auto* server = static_cast<ServerCore*>(cls);
    if (!*state) {
        // The request being received on this connection.
        auto* exchange = new HttpExchange;
        exchange->method = method;
        exchange->path = QString::fromUtf8(url);
        MHD_get_connection_values(connection, MHD_HEADER_KIND, collectHeader, exchange);
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collectArgument,
                                  &exchange->query);
        *state = exchange;
        return MHD_YES;
    }
    auto* exchange = static_cast<HttpExchange*>(*state);
    if (*uploadSize) {
        exchange->body.append(uploadData, static_cast<qsizetype>(*uploadSize));
        *uploadSize = 0;
        return MHD_YES;
    }
    return server->answer(connection, *exchange);
}

void onCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode)
{
    // Frees the exchange made on the first call, whether the request finished or failed.
    delete static_cast<HttpExchange*>(*state);
    *state = nullptr;
}

// A request that fails its challenge is not recorded, while an unknown path is recorded and
// answered 404. A delay cut short by a stop returns MHD_NO, which makes the library close the
// connection without a reply.
MHD_Result ServerCore::answer(MHD_Connection* connection, HttpExchange& exchange)
{
    const std::optional<Route> route = findRoute(exchange.path);
    MHD_Result result = MHD_NO;
    // On a failed challenge, result carries the library's outcome of queuing the 401.
    if (route && route->auth && !authorize(connection, *route, exchange, result))
        return result;
    {
        std::lock_guard lock(mutex);
        requests.append(exchange);
    }
    if (!route)
        return queue(connection, HttpReply::text("not found", "text/plain", 404));
    const HttpReply reply = route->handler(exchange);
    if (reply.delayMs > 0 && !wait(reply.delayMs))
        return MHD_NO;
    return queue(connection, reply);
}

// Basic compares the given name and password with the route's. Digest first requires the given
// user name to be the route's, then checks the answer with MD5 and a nonce timeout of 300 seconds.
// A failed Digest check caused by an invalid nonce sends a fresh challenge marked stale. Either
// failure queues a 401 carrying the challenge.
bool ServerCore::authorize(MHD_Connection* connection, const Route& route, HttpExchange& exchange,
                           MHD_Result& result)
{
    const QByteArray user = route.user.toUtf8();
    const QByteArray password = route.password.toUtf8();
    // An empty body serves as the challenge; it is released at the end whether or not it was
    // queued.
    MHD_Response* challenge = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
    bool passed = false;
    if (route.auth == LocalHttpServer::Auth::Basic) {
        char* givenPassword = nullptr;
        char* givenUser = MHD_basic_auth_get_username_password(connection, &givenPassword);
        passed = givenUser && givenPassword && user == givenUser && password == givenPassword;
        MHD_free(givenUser);
        MHD_free(givenPassword);
        if (!passed)
            result = MHD_queue_basic_auth_fail_response(connection, kRealm, challenge);
    } else {
        char* givenUser = MHD_digest_auth_get_username(connection);
        int check = MHD_NO;
        if (givenUser && user == givenUser)
            check = MHD_digest_auth_check2(connection, kRealm, user.constData(),
                                           password.constData(), 300, MHD_DIGEST_ALG_MD5);
        MHD_free(givenUser);
        passed = check == MHD_YES;
        if (!passed)
            result = MHD_queue_auth_fail_response2(connection, kRealm, "zorva-opaque", challenge,
                                                   check == MHD_INVALID_NONCE, MHD_DIGEST_ALG_MD5);
    }
    MHD_destroy_response(challenge);
    if (passed)
        exchange.user = route.user;
    return passed;
}

MHD_Result ServerCore::queue(MHD_Connection* connection, const HttpReply& reply)
{
    // A stall takes precedence over a cut: with both set, stallAfter decides how much is sent.
    const qint64 partAt = reply.stallAfter >= 0 ? reply.stallAfter : reply.cutAfter;
    // A whole body under a declared length goes out from a buffer, in the same write as
    // the head: a client sees the bytes beyond the length together with the body's end.
    const bool declaredWhole = reply.declaredLength >= 0 && !reply.chunked &&
                               !reply.closeDelimited && partAt < 0 && reply.trickleBytes <= 0;
    // A length of the server's own would go beside the declared one.
    const bool sizeUnknown =
        !declaredWhole && (reply.closeDelimited || reply.chunked || reply.declaredLength >= 0);
    // Without chunks, a reply of unknown size can end only where the connection closes; the
    // library's strict HTTP/1.0 compatibility is set for it.
    const bool closeEnds = sizeUnknown && !reply.chunked;
    MHD_Response* response = nullptr;
    if (partAt >= 0 || sizeUnknown || reply.trickleBytes > 0) {
        // The amount sent is partAt clamped to the body's size, or else the whole body. With a
        // 100-byte body, cutAfter 40 sends 40. cutAfter 500 sends 100, and the read then ends
        // normally.
        auto* body = new PartialBody{
            reply.body,
            std::min<qint64>(partAt >= 0 ? partAt : reply.body.size(), reply.body.size()),
            reply.stallAfter >= 0,
            this,
            reply.trickleBytes,
            reply.trickleMs};
        response = MHD_create_response_from_callback(
            sizeUnknown ? MHD_SIZE_UNKNOWN : static_cast<uint64_t>(reply.body.size()), 4096,
            readPartial, body, freePartial);
    } else {
        // MUST_COPY makes the library copy the body, so reply need not outlive the response.
        response = MHD_create_response_from_buffer(static_cast<size_t>(reply.body.size()),
                                                   const_cast<char*>(reply.body.constData()),
                                                   MHD_RESPMEM_MUST_COPY);
    }
    // The content-length flag lets the declared Content-Length go in as an ordinary header.
    const auto flags =
        (closeEnds ? MHD_RF_HTTP_1_0_COMPATIBLE_STRICT : MHD_RF_NONE) |
        (reply.declaredLength >= 0 ? MHD_RF_INSANITY_HEADER_CONTENT_LENGTH : MHD_RF_NONE);
    MHD_set_response_options(response, static_cast<MHD_ResponseFlags>(flags), MHD_RO_END);
    if (reply.declaredLength >= 0)
        MHD_add_response_header(response, "Content-Length",
                                QByteArray::number(reply.declaredLength).constData());
    // The connection still ends after the body, as with a reply of unknown size.
    if (declaredWhole)
        MHD_add_response_header(response, "Connection", "close");
    for (const auto& [name, value] : reply.headers)
        MHD_add_response_header(response, name.constData(), value.constData());
    const MHD_Result result =
        MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    // Queuing takes the library's own hold on the response, so releasing this reference does not
    // withdraw the reply.
    MHD_destroy_response(response);
    return result;
}

} // namespace

struct LocalHttpServer::Impl : ServerCore
{
};

QByteArray HttpExchange::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpReply HttpReply::text(QByteArray body, QByteArray contentType, int status)
{
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.addHeader("Content-Type", contentType);
    return reply;
}

HttpReply& HttpReply::addHeader(const QByteArray& name, const QByteArray& value)
{
    headers.append({name, value});
    return *this;
}

LocalHttpServer::LocalHttpServer() : LocalHttpServer(Tls{}) {}

LocalHttpServer::LocalHttpServer(const Tls& tls) : d(std::make_unique<Impl>())
{
    for (char& c : d->nonceSeed)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, read back once the daemon runs.
    address.sin_port = 0;
    d->tls = !tls.certificatePem.isEmpty();
    // Without TLS the list ends before the certificate options. The library reads the
    // texts as C strings, once, while it starts.
    d->daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION |
            (d->tls ? MHD_USE_TLS : MHD_NO_FLAG),
        0, nullptr, nullptr, onRequest, d.get(), MHD_OPTION_SOCK_ADDR, &address,
        MHD_OPTION_NOTIFY_COMPLETED, onCompleted, nullptr, MHD_OPTION_DIGEST_AUTH_RANDOM,
        d->nonceSeed.size(), d->nonceSeed.data(), MHD_OPTION_NONCE_NC_SIZE, 300u,
        d->tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, tls.certificatePem.constData(),
        MHD_OPTION_HTTPS_MEM_KEY, tls.keyPem.constData(), MHD_OPTION_END);
    if (!d->daemon)
        throw std::runtime_error("the local HTTP server could not start");
    d->port = MHD_get_daemon_info(d->daemon, MHD_DAEMON_INFO_BIND_PORT)->port;
}

LocalHttpServer::~LocalHttpServer()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->stopped.notify_all();
    MHD_stop_daemon(d->daemon);
}

quint16 LocalHttpServer::port() const
{
    return d->port;
}

QString LocalHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2/")
        .arg(d->tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(d->port);
}

QString LocalHttpServer::url(const QString& path) const
{
    // url("a") and url("/a") both give baseUrl() + "a", since mid(1) drops the leading slash.
    return baseUrl() + normalizedPath(path).mid(1);
}

void LocalHttpServer::route(const QString& path, HttpHandler handler)
{
    std::lock_guard lock(d->mutex);
    // Routes are only appended; findRoute reads from the end, so the newest match wins.
    d->routes.append(Route{normalizedPath(path), std::move(handler), std::nullopt, {}, {}});
}

void LocalHttpServer::route(const QString& path, HttpReply reply)
{
    // The reply is copied into the handler, which returns that same reply to every request.
    route(path, [reply](const HttpExchange&) { return reply; });
}

// Changes every route whose stored path equals the normalized path, including earlier ones for the
// same path. A prefix route is reached only by giving the same path with its *.
void LocalHttpServer::requireAuth(const QString& path, Auth scheme, const QString& user,
                                  const QString& password)
{
    std::lock_guard lock(d->mutex);
    const QString wanted = normalizedPath(path);
    for (Route& route : d->routes) {
        if (route.path == wanted) {
            route.auth = scheme;
            route.user = user;
            route.password = password;
        }
    }
}

QList<HttpExchange> LocalHttpServer::requests() const
{
    std::lock_guard lock(d->mutex);
    // A copy taken under the lock, so the caller can read it while connection threads append.
    return d->requests;
}

int LocalHttpServer::requestCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(d->requests.size());
}

} // namespace zrv::test
