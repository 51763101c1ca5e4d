/*
 * Runs HttpServer on a loopback port and talks to it over raw sockets or a GnuTLS client. The
 * tests check how heads that break the limits, heads that trickle in, slow clients and plain
 * clients on a TLS port are answered. RunningServer binds port 0 and starts the server with a
 * PathEcho handler. ask and askTls each send one request and read until the server closes the
 * connection. The handler's call count shows which requests got past the server's checks.
 */
#include "CertificateAuthority.h"
#include "HttpServer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <atomic>
#include <gnutls/gnutls.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace zrv::service;

namespace {

// Upper bound in milliseconds for any answer, so a server that stays silent fails a test instead
// of hanging it.
constexpr int AnswerTimeoutMs = 30000;

// Answers 200 with the request path as the body; the tests expect the body to end with the path
// and a line feed. calls is atomic, so the test thread can read it without a data race whichever
// thread calls handle.
class PathEcho : public HttpHandler
{
public:
    HttpResponse handle(const HttpRequest& request) override
    {
        ++calls;
        return HttpResponse::text(200, request.path);
    }
    std::atomic<int> calls{0};
};

class RunningServer
{
public:
    explicit RunningServer(const HttpLimits& limits = {}) : m_server(limits) { start(); }
    RunningServer(const HttpServer::Tls& tls, const HttpLimits& limits = {}) : m_server(tls, limits)
    {
        start();
    }
    quint16 port() const { return m_server.port(); }

    // Declared before m_server, so it is built first and destroyed after the server.
    PathEcho handler;

private:
    void start()
    {
        QString error;
        // Port 0 lets the system pick a free port. start runs only after bind succeeds, and a
        // failure is reported with its message instead of aborting the test.
        m_running = m_server.bind(0, &error) && m_server.start(handler, &error);
        EXPECT_TRUE(m_running) << error.toStdString();
    }

    HttpServer m_server;
    bool m_running = false;
};

// A connected socket that has sent `bytes`; -1 when it could not connect.
int connectAndSend(quint16 port, const QByteArray& bytes)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed socket() leaves -1, which connect also refuses, so that case returns -1 as well.
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    if (!bytes.isEmpty())
        ::send(socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    return socket;
}

// Everything the server sends until it closes the connection; nothing when it
// has not closed it in time. `more` is sent meanwhile, as far as the server reads it.
std::optional<QByteArray> readUntilClosed(int socket, QByteArray more = {})
{
    QByteArray received;
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    while (!deadline.hasExpired()) {
        // Asks for write readiness only while bytes remain to be sent.
        pollfd watch{socket, short(POLLIN | (more.isEmpty() ? 0 : POLLOUT)), 0};
        if (::poll(&watch, 1, int(deadline.remainingTime())) <= 0)
            break;
        if (watch.revents & POLLOUT) {
            const ssize_t sent =
                ::send(socket, more.constData(), size_t(more.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            // After a partial send, the rest waits for the next round.
            more = sent > 0 ? more.mid(sent) : QByteArray(); // a refused client stops sending
        }
        if (watch.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t size = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
            // End of stream and hard errors such as a reset both count as closed and return what
            // arrived, so an empty result means the server closed without sending anything.
            if (size == 0 || (size < 0 && errno != EAGAIN && errno != EINTR))
                return received;
            if (size > 0)
                received.append(buffer, size);
        }
    }
    // Reached when the deadline passes or poll fails.
    return std::nullopt;
}

// The answer to one request, sent as it is.
QByteArray ask(quint16 port, const QByteArray& request)
{
    // Nothing is sent at connect time. The request goes out through readUntilClosed, so a server
    // that answers a 100 KB query early and stops reading cannot leave the client blocked in send.
    const int socket = connectAndSend(port, {});
    const std::optional<QByteArray> answer = readUntilClosed(socket, request);
    ::close(socket);
    // The placeholder has no status line, so the tests read its status as 0.
    return answer.value_or("(no answer in time)");
}

// A server certificate for "localhost" and the authority that issued it.
struct TestCertificate
{
    QByteArray authorityPem;
    HttpServer::Tls tls;
};

TestCertificate localhostCertificate()
{
    QString error;
    const std::optional<CertificateAuthority> authority = CertificateAuthority::create(&error);
    const std::optional<IssuedCertificate> issued =
        authority ? authority->issue({"localhost"}, &error) : std::nullopt;
    EXPECT_TRUE(issued) << error.toStdString();
    // On failure an empty certificate is returned, after the failure has been reported.
    if (!issued)
        return {};
    return {authority->certificatePem(), {issued->certificatePem, issued->keyPem}};
}

// The answer to one request over TLS, trusting the authority alone for "localhost";
// why the handshake failed when it did.
QByteArray askTls(quint16 port, const QByteArray& authorityPem, const QByteArray& request)
{
    gnutls_certificate_credentials_t credentials = nullptr;
    gnutls_certificate_allocate_credentials(&credentials);
    const gnutls_datum_t authority{
        reinterpret_cast<unsigned char*>(const_cast<char*>(authorityPem.constData())),
        unsigned(authorityPem.size())};
    // Only this authority is trusted, so a server certificate from any other authority fails the
    // handshake.
    gnutls_certificate_set_x509_trust_mem(credentials, &authority, GNUTLS_X509_FMT_PEM);
    gnutls_session_t session = nullptr;
    gnutls_init(&session, GNUTLS_CLIENT);
    gnutls_set_default_priority(session);
    gnutls_credentials_set(session, GNUTLS_CRD_CERTIFICATE, credentials);
    // SNI and hostname checking both use "localhost", the name the certificate was issued for; 9
    // is its length.
    gnutls_server_name_set(session, GNUTLS_NAME_DNS, "localhost", 9);
    gnutls_session_set_verify_cert(session, "localhost", 0);
    const int socket = connectAndSend(port, {});
    gnutls_transport_set_int(session, socket);
    gnutls_handshake_set_timeout(session, AnswerTimeoutMs);
    // Starting at GNUTLS_E_AGAIN enters the loop, and the handshake is retried while it only asks
    // for a retry.
    int result = GNUTLS_E_AGAIN;
    while (result == GNUTLS_E_AGAIN || result == GNUTLS_E_INTERRUPTED)
        result = gnutls_handshake(session);
    QByteArray answer;
    if (result < 0) {
        answer = "(handshake failed: " + QByteArray(gnutls_strerror(result)) + ")";
    } else {
        // A record carries at most 16 KB.
        for (qsizetype sent = 0; sent < request.size();) {
            const ssize_t size = gnutls_record_send(session, request.constData() + sent,
                                                    size_t(request.size() - sent));
            if (size < 0 && size != GNUTLS_E_AGAIN && size != GNUTLS_E_INTERRUPTED)
                break; // refused before the whole request went out: read the answer
            // A retry result adds nothing to sent.
            sent += qMax<ssize_t>(size, 0);
        }
        char buffer[4096];
        for (;;) {
            // Reads until the server ends the session or an error occurs; answer holds whatever
            // arrived before that.
            const ssize_t size = gnutls_record_recv(session, buffer, sizeof buffer);
            if (size == GNUTLS_E_AGAIN || size == GNUTLS_E_INTERRUPTED)
                continue;
            if (size <= 0)
                break;
            answer.append(buffer, size);
        }
    }
    gnutls_deinit(session);
    gnutls_certificate_free_credentials(credentials);
    ::close(socket);
    return answer;
}

QByteArray get(const QByteArray& target, const QByteArray& fields = {})
{
    // Connection: close makes the server end the connection after answering, which is how both
    // readers find the end of an answer; each entry in fields must end with CR LF.
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + fields + "\r\n";
}

QByteArray statusLine(const QByteArray& answer)
{
    // For "HTTP/1.1 414 URI Too Long" CR LF this gives the line without CR LF, and mid(9, 3) of it
    // gives "414".
    return answer.left(answer.indexOf('\r'));
}

} // namespace

TEST(HttpServer, HeadsThatBreakTheRulesAreRefusedBeforeAnyHandler)
{
    const HttpLimits limits;
    RunningServer server(limits);
    QByteArray manyFields;
    for (int i = 0; i < 150; ++i)
        manyFields += "X-" + QByteArray::number(i) + ": 1\r\n";
    // As many fields and bytes as a head may have.
    QByteArray fullHead = get("/full");
    fullHead.chop(2); // Host, Connection, the ones below and X-Last
    // Fields X-3 up to maxHeaderFields - 1, with Host, Connection and X-Last, give exactly
    // maxHeaderFields fields.
    for (int i = 3; i < limits.maxHeaderFields; ++i)
        fullHead += "X-" + QByteArray::number(i) + ": 1\r\n";
    const QByteArray lastField = "X-Last: \r\n\r\n";
    // Pads X-Last so that the whole head, closing blank line included, is exactly maxHeadBytes;
    // lastField counts the 12 bytes the line adds besides its f's.
    fullHead +=
        "X-Last: " + QByteArray(limits.maxHeadBytes - fullHead.size() - lastField.size(), 'f') +
        "\r\n\r\n";
    struct Case
    {
        QByteArray what;
        QByteArray request;
        int status;
    };
    // 400 for a NUL, 414 for a target that is too long, 431 for fields that are too large or too
    // many, and 200 from the handler. "/?" plus 8190 q's makes an 8192-byte target. "head one byte
    // over" drops the final CR LF CR LF and adds one f before putting it back.
    std::vector<Case> cases = {
        {"NUL in the path", get(QByteArray("/oi_setup.xml\0.txt", 18)), 400},
        {"encoded NUL in the path", get("/oi_setup.xml%00.txt"), 400},
        {"NUL in a field", get("/a", QByteArray("X-A: b\0c\r\n", 10)), 400},
        {"encoded NUL in the query is data", get("/a?x=%00"), 200},
        {"target at its limit", get("/?" + QByteArray(8 * 1024 - 2, 'q')), 200},
        {"30 KB query", get("/a?" + QByteArray(30 * 1024, 'q')), 414},
        {"100 KB query", get("/a?" + QByteArray(100 * 1024, 'q')), 414},
        {"40 KB field", get("/a", "X-Big: " + QByteArray(40 * 1024, 'x') + "\r\n"), 431},
        {"150 fields", get("/a", manyFields), 431},
        {"head at its limits", fullHead, 200},
        {"head one byte over", fullHead.left(fullHead.size() - 4) + "f\r\n\r\n", 431},
        {"bare line feeds", "GET /lf HTTP/1.1\nHost: x\nConnection: close\n\n", 200},
    };
    // Where the request fills the server's buffers an answer once failed to fit.
    for (int size = 30000; size <= 34000; size += 250)
        cases.push_back({"query of " + QByteArray::number(size) + " bytes",
                         get("/a?" + QByteArray(size, 'q')), 414});
    // Only answers of 200 come from the handler, so its call count must equal the number of 200
    // cases, which shows that no refused request reached it.
    int handled = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(statusLine(ask(server.port(), c.request)).mid(9, 3).toInt(), c.status)
            << c.what.constData();
        handled += c.status == 200;
    }
    EXPECT_EQ(server.handler.calls, handled);
}

TEST(HttpServer, AHeadThatTricklesInIsCutOffAtItsTimeOut)
{
    HttpLimits limits;
    limits.headTimeout = std::chrono::milliseconds(300);
    // Field lines arrive every 20 ms, so without raised field and size limits the head would be
    // refused for its size before the time-out.
    limits.maxHeaderFields = 100000; // the trickle must end by time, not by size
    limits.maxHeadBytes = 1024 * 1024;
    RunningServer server(limits);
    const int socket =
        connectAndSend(server.port(), "GET /slow HTTP/1.1\r\nHost: x\r\nConnection: close\r\n");
    // A field line every 20 ms keeps any idle time-out from firing.
    QByteArray answer;
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    // Sends a field every 20 ms until the server starts answering, then reads to the close.
    while (answer.isEmpty() && !deadline.hasExpired()) {
        ::send(socket, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
        pollfd watch{socket, POLLIN, 0};
        if (::poll(&watch, 1, 20) > 0)
            answer = readUntilClosed(socket).value_or("(not closed)");
    }
    ::close(socket);
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 408 Request Timeout");
    EXPECT_EQ(server.handler.calls, 0);
}

TEST(HttpServer, SlowClientsLeaveRoomForANewOne)
{
    HttpLimits limits;
    limits.maxWaiting = 4;
    limits.headTimeout = std::chrono::minutes(10);
    RunningServer server(limits);
    std::vector<int> slow;
    // Ten heads are left open without their closing blank line.
    for (int i = 0; i < 10; ++i)
        slow.push_back(connectAndSend(server.port(),
                                      "GET /slow HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"));

    const QByteArray answer = ask(server.port(), get("/normal"));
    EXPECT_TRUE(answer.endsWith("\r\n\r\n/normal\n")) << answer.constData();
    // The oldest gave way, without an answer; the newest still wait and get theirs.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(readUntilClosed(slow[i]), QByteArray()) << "slow client " << i;
    ::send(slow.back(), "\r\n", 2, MSG_NOSIGNAL);
    EXPECT_EQ(statusLine(readUntilClosed(slow.back()).value_or(QByteArray())), "HTTP/1.1 200 OK");
    for (const int socket : slow)
        ::close(socket);
}

TEST(HttpServer, OverTlsTheServerChecksTheHeadThatTheGateCannotRead)
{
    const TestCertificate certificate = localhostCertificate();
    RunningServer server(certificate.tls);
    QByteArray manyFields;
    for (int i = 0; i < 150; ++i)
        manyFields += "X-" + QByteArray::number(i) + ": 1\r\n";
    const struct
    {
        const char* what;
        QByteArray request;
        int status;
    } cases[] = {
        {"plain request", get("/tls"), 200},
        {"target at its limit", get("/?" + QByteArray(8 * 1024 - 2, 'q')), 200},
        {"30 KB query", get("/a?" + QByteArray(30 * 1024, 'q')), 414},
        {"150 fields", get("/a", manyFields), 431},
        {"40 KB field", get("/a", "X-Big: " + QByteArray(40 * 1024, 'x') + "\r\n"), 431},
        {"encoded NUL in the path", get("/oi_setup.xml%00.txt"), 400},
    };
    int handled = 0;
    for (const auto& c : cases) {
        const QByteArray answer = askTls(server.port(), certificate.authorityPem, c.request);
        EXPECT_EQ(statusLine(answer).mid(9, 3).toInt(), c.status)
            << c.what << ": " << answer.left(200).constData();
        handled += c.status == 200;
    }
    // One more request whose body must end with its path; it accounts for the + 1 in the call
    // count.
    EXPECT_TRUE(askTls(server.port(), certificate.authorityPem, get("/tls")).endsWith("/tls\n"));
    EXPECT_EQ(server.handler.calls, handled + 1);
}

TEST(HttpServer, TheTlsGateDropsSilentClientsAndTellsPlainOnesTheirMistake)
{
    HttpLimits limits;
    limits.headTimeout = std::chrono::milliseconds(300);
    const TestCertificate certificate = localhostCertificate();
    RunningServer server(certificate.tls, limits);

    QElapsedTimer clock;
    clock.start();
    // Sends nothing, so only the 300 ms head time-out can end it; the 5000 ms bound shows that no
    // longer idle time-out ended it.
    const int silent = connectAndSend(server.port(), {});
    EXPECT_EQ(readUntilClosed(silent), QByteArray()) << "closed without an answer";
    EXPECT_LT(clock.elapsed(), 5000) << "at the head's time-out, not the idle one";
    ::close(silent);

    // A plain-text request on the TLS port gets 400.
    EXPECT_EQ(statusLine(ask(server.port(), get("/plain"))), "HTTP/1.1 400 Bad Request");
    // Another authority's client refuses the server; the right one is served.
    EXPECT_TRUE(askTls(server.port(), localhostCertificate().authorityPem, get("/x"))
                    .startsWith("(handshake failed"));
    EXPECT_EQ(statusLine(askTls(server.port(), certificate.authorityPem, get("/x"))),
              "HTTP/1.1 200 OK");
    // Only the last request reached the handler.
    EXPECT_EQ(server.handler.calls, 1);
}
