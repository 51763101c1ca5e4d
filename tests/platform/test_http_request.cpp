/*
 * Drives HttpRequest end to end against LocalHttpServer, whose routes return scripted replies and
 * record each exchange they receive. Replies can stall, cut off, trickle, send chunks, declare
 * wrong lengths or present TLS certificates. The fixture gives each test a TestMachine whose
 * UrlCache shows which URLs were recorded. TearDown restores the default timeouts and switches off
 * failure injection, because both are static settings that would otherwise reach later tests.
 * HeldPort supplies local ports that refuse or never answer. Failing sends are checked for their
 * ComError number and for a status and body left at zero and empty. Downloads are checked for
 * never leaving a partial or temporary file beside the target.
 */
#include "com/ComError.h"
#include "net/HttpRequest.h"
#include "net/TransferWait.h"
#include "net/TrustedRoots.h"
#include "net/UrlCache.h"
#include "support/CertificateCases.h"
#include "support/LocalHttpServer.h"
#include "support/QtPrinters.h"
#include "support/SmallDisk.h"
#include "support/TestMachine.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace zrv;
using namespace zrv::test;
using namespace std::chrono_literals;

namespace {

// The ComError numbers expected below for a connection that cannot be made, a time-out, a transfer
// broken off, and a transfer stopped by a wait hook.
constexpr std::int32_t kCannotConnect = static_cast<std::int32_t>(0x80072EFDu);
constexpr std::int32_t kTimeout = static_cast<std::int32_t>(0x80072EE2u);
constexpr std::int32_t kConnectionAborted = static_cast<std::int32_t>(0x80072EFEu);
constexpr std::int32_t kCancelled = static_cast<std::int32_t>(0x80072EF1u);

// A port of 127.0.0.1 that the test holds, so that no other program takes it meanwhile.
// Refusing: bound and not listening, it refuses every connection. Silent: listening
// and never accepting, it lets a client connect and send, and never answers; after a
// generous minute it stops listening, which breaks the waiting connections, so that a
// client that never gives up fails its test instead of hanging it.
class HeldPort
{
public:
    enum class Mode { Refusing, Silent };

    // The zeroed address asks for port 0, so the system picks a free port and getsockname reads it
    // back. Any failing step throws, so a test never runs against a port it does not hold.
    // SOCK_CLOEXEC keeps the socket out of child processes.
    explicit HeldPort(Mode mode) : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            (mode == Mode::Silent && ::listen(m_socket, 8) != 0))
            throw std::runtime_error("no port to hold");
        m_port = ntohs(address.sin_port);
        if (mode == Mode::Silent) {
            // m_done is the wait predicate and is read under m_mutex, so a signal sent before the
            // thread starts waiting is not lost.
            m_closer = std::thread([this] {
                std::unique_lock lock(m_mutex);
                if (!m_released.wait_for(lock, 60s, [this] { return m_done; }))
                    ::shutdown(m_socket, SHUT_RDWR);
            });
        }
    }
    // Signals the closer and joins it before closing the socket, so the thread never calls
    // shutdown on a descriptor that is already closed and may have been reused.
    ~HeldPort()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_released.notify_all();
        if (m_closer.joinable())
            m_closer.join();
        ::close(m_socket);
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
    }

private:
    int m_socket;
    quint16 m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_done = false;
    std::thread m_closer;
};

// Answers with the method and the body joined by a space, status 207, and the request's X-Test
// header copied into X-Seen. One reply thus shows what arrived of all three.
HttpReply echo(const HttpExchange& exchange)
{
    HttpReply reply = HttpReply::text(exchange.method + " " + exchange.body);
    reply.status = 207;
    reply.addHeader("X-Seen", exchange.header("X-Test"));
    return reply;
}

class HttpRequestTest : public ::testing::Test
{
protected:
    // Both calls reset static settings; without them, a test that shortens timeouts or injects a
    // failure would change every test after it.
    void TearDown() override
    {
        HttpRequest::setTimeouts(HttpTimeouts{});
        HttpRequest::failTransferAfter(0);
    }

    // A GET of path; throws as send does.
    std::unique_ptr<HttpRequest> get(const QString& path)
    {
        auto request = std::make_unique<HttpRequest>();
        request->open(QStringLiteral("GET"), server.url(path));
        request->send();
        return request;
    }

    // Builds a new UrlCache on the fixture's machine at each call and lists the recorded URLs in
    // entry order.
    QStringList cachedUrls()
    {
        QStringList urls;
        for (const UrlCacheEntry& entry : UrlCache(machine.machine()).entries())
            urls << entry.url;
        return urls;
    }

    TestMachine machine;
    LocalHttpServer server;
};

} // namespace

TEST_F(HttpRequestTest, MethodsBodiesAndHeadersTravelBothWays)
{
    server.route(QStringLiteral("/echo"), echo);
    // Method names go out uppercased ("post" becomes POST). A QString body is sent as UTF-8 (é
    // becomes C3 A9), and a QByteArray body is sent byte for byte, NUL included. A null QVariant
    // sends no body.
    const struct
    {
        QString method;
        QVariant body;
        QByteArray sentMethod;
        QByteArray sentBody;
    } cases[] = {
        {QStringLiteral("GET"), QVariant(), "GET", ""},
        {QStringLiteral("post"), QStringLiteral("caf\u00e9"), "POST", "caf\xc3\xa9"},
        {QStringLiteral("PROPFIND"), QVariant(), "PROPFIND", ""},
        {QStringLiteral("PUT"), QByteArray("\x00\x01", 2), "PUT", QByteArray("\x00\x01", 2)},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        request.open(c.method, server.url(QStringLiteral("echo")));
        request.setRequestHeader(QStringLiteral("X-Test"), QStringLiteral("value 1"));
        request.send(c.body);
        EXPECT_EQ(request.status(), 207);
        EXPECT_EQ(request.statusText(), "Multi-Status");
        // Response header names are matched without regard to case.
        EXPECT_EQ(request.getResponseHeader(QStringLiteral("x-seen")), "value 1");
        EXPECT_EQ(request.responseBody(), c.sentMethod + " " + c.sentBody);
        const HttpExchange seen = server.requests().last();
        EXPECT_EQ(seen.method, c.sentMethod);
        EXPECT_EQ(seen.body, c.sentBody);
    }
}

TEST_F(HttpRequestTest, AccountCheckHeadersArriveInOrderAndTheCookieIsRead)
{
    // Two Set-Cookie headers. getResponseHeaders keeps them apart, getResponseHeader joins them
    // with ", ", and getAllResponseHeaders puts each on its own CRLF-ended line.
    HttpReply reply = HttpReply::text("<multistatus/>", "text/xml", 207);
    reply.addHeader("Set-Cookie", "WEBDAV_ID_jo=eF9kZV8x; path=/");
    reply.addHeader("Set-Cookie", "other=1");
    server.route(QStringLiteral("/jo"), reply);
    server.requireAuth(QStringLiteral("/jo"), LocalHttpServer::Auth::Basic,
                       QStringLiteral("jo@zorva.de"), QStringLiteral("pw"));

    HttpRequest request;
    request.open(QStringLiteral("PROPFIND"), server.url(QStringLiteral("jo")), false,
                 QStringLiteral("jo@zorva.de"), QStringLiteral("pw"));
    request.setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("text/xml"));
    request.setRequestHeader(QStringLiteral("Depth"), QStringLiteral("0"));
    request.setRequestHeader(QStringLiteral("User-Agent"),
                             QStringLiteral("Zorva-Addin Authentification"));
    // The request may carry a Set-Cookie header of its own. The server must receive it unchanged
    // and after the other three.
    request.setRequestHeader(QStringLiteral("Set-Cookie"), QStringLiteral("WEBDAV_ID_jo=EMPTY"));
    request.send();

    ASSERT_EQ(request.status(), 207);
    EXPECT_EQ(request.getResponseHeaders(QStringLiteral("set-cookie")),
              QStringList({"WEBDAV_ID_jo=eF9kZV8x; path=/", "other=1"}));
    EXPECT_EQ(request.getResponseHeader(QStringLiteral("Set-Cookie")),
              "WEBDAV_ID_jo=eF9kZV8x; path=/, other=1");
    EXPECT_TRUE(request.getAllResponseHeaders().contains(QLatin1String("Set-Cookie: other=1\r\n")));

    const HttpExchange seen = server.requests().last();
    EXPECT_EQ(seen.user, "jo@zorva.de");
    QStringList order;
    // Only the four headers set above are compared, because the client may add others of its own
    // around them.
    for (const auto& [name, value] : seen.headers) {
        if (QList<QByteArray>{"Content-Type", "Depth", "User-Agent", "Set-Cookie"}.contains(name))
            order << QString::fromLatin1(name + "=" + value);
    }
    EXPECT_EQ(order, QStringList({"Content-Type=text/xml", "Depth=0",
                                  "User-Agent=Zorva-Addin Authentification",
                                  "Set-Cookie=WEBDAV_ID_jo=EMPTY"}));
}

TEST_F(HttpRequestTest, ChallengesAreAnsweredOnlyWithTheRightPassword)
{
    server.route(QStringLiteral("/basic"), HttpReply::text("in"));
    server.route(QStringLiteral("/digest"), HttpReply::text("in"));
    server.requireAuth(QStringLiteral("/basic"), LocalHttpServer::Auth::Basic, QStringLiteral("jo"),
                       QStringLiteral("s3cret"));
    server.requireAuth(QStringLiteral("/digest"), LocalHttpServer::Auth::Digest,
                       QStringLiteral("jo"), QStringLiteral("s3cret"));
    // A wrong password and no credentials at all both end in status 401 rather than an exception:
    // the caller sees the challenge reply itself.
    const struct
    {
        const char* path;
        QString password;
        int status;
    } cases[] = {
        {"basic", QStringLiteral("s3cret"), 200},
        {"digest", QStringLiteral("s3cret"), 200},
        {"basic", QStringLiteral("wrong"), 401},
        {"digest", QStringLiteral("wrong"), 401},
        {"basic", QString(), 401},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        // An empty password also drops the user name, so the last case sends no credentials at
        // all.
        const QString user = c.password.isEmpty() ? QString() : QStringLiteral("jo");
        request.open(QStringLiteral("GET"), server.url(QString::fromLatin1(c.path)), false, user,
                     c.password);
        request.send();
        EXPECT_EQ(request.status(), c.status) << c.path << " " << c.password.toStdString();
    }
}

TEST_F(HttpRequestTest, CredentialsReachNeitherTraceNorCache)
{
    server.route(QStringLiteral("/dav"), HttpReply::text("in"));
    server.requireAuth(QStringLiteral("/dav"), LocalHttpServer::Auth::Digest, QStringLiteral("jo"),
                       QStringLiteral("s3cret"));
    // With ZRV_DEBUG set, the request writes a trace to stderr, which is captured here so it can
    // be searched.
    qputenv("ZRV_DEBUG", "1");
    testing::internal::CaptureStderr();
    HttpRequest request;
    QString url = server.url(QStringLiteral("dav"));
    // Credentials written into the URL must still answer the digest challenge. They must appear
    // neither in the trace nor in the cache, whose only entry is the plain server URL.
    url.replace(QLatin1String("http://"), QLatin1String("http://jo:s3cret@"));
    request.open(QStringLiteral("GET"), url);
    request.send();
    const std::string trace = testing::internal::GetCapturedStderr();
    qunsetenv("ZRV_DEBUG");
    EXPECT_EQ(request.status(), 200);
    EXPECT_NE(trace.find("/dav"), std::string::npos);
    EXPECT_EQ(trace.find("s3cret"), std::string::npos);
    EXPECT_EQ(cachedUrls(), QStringList({server.url(QStringLiteral("dav"))}));
}

TEST_F(HttpRequestTest, ResponseTextFollowsTheDeclaredEncoding)
{
    // The rows fix an order. A charset parameter, quoted or not, decides, but a UTF-8 byte-order
    // mark overrides it and is dropped. text/xml follows its XML declaration. An unknown charset
    // or no charset means UTF-8, in which an invalid byte becomes U+FFFD.
    const struct
    {
        QByteArray contentType;
        QByteArray body;
        QString text;
    } cases[] = {
        {"text/plain; charset=utf-8", "caf\xc3\xa9", QStringLiteral("caf\u00e9")},
        {"text/plain; charset=ISO-8859-1", "caf\xe9", QStringLiteral("caf\u00e9")},
        {"text/html;charset=\"windows-1252\"", "\x80 caf\xe9", QStringLiteral("\u20ac caf\u00e9")},
        {"text/xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><w>\xe9</w>",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><w>\u00e9</w>")},
        {"application/octet-stream", "caf\xc3\xa9", QStringLiteral("caf\u00e9")},
        {"text/plain; charset=no-such-charset", "caf\xc3\xa9", QStringLiteral("caf\u00e9")},
        {"text/plain; charset=iso-8859-1",
         "\xef\xbb\xbf"
         "caf\xc3\xa9",
         QStringLiteral("caf\u00e9")},
        {"text/plain", "caf\xe9!", QStringLiteral("caf\ufffd!")},
    };
    int index = 0;
    for (const auto& c : cases) {
        // Each case has its own path, so each route keeps its own reply.
        const QString path = QStringLiteral("/text%1").arg(index++);
        server.route(path, HttpReply::text(c.body, c.contentType));
        EXPECT_EQ(get(path)->responseText(), c.text) << c.contentType.toStdString();
    }
}

TEST_F(HttpRequestTest, RedirectsAreFollowedWithinHttp)
{
    HttpReply moved;
    moved.status = 302;
    moved.addHeader("Location", "/new");
    server.route(QStringLiteral("/old"), moved);
    server.route(QStringLiteral("/new"), HttpReply::text("here"));
    auto request = get(QStringLiteral("old"));
    EXPECT_EQ(request->status(), 200);
    EXPECT_EQ(request->responseText(), "here");

    // A redirect to a file URL must not be followed: send throws instead of reading a local file.
    HttpReply toFile;
    toFile.status = 302;
    toFile.addHeader("Location", "file:///etc/passwd");
    server.route(QStringLiteral("/file"), toFile);
    EXPECT_THROW(get(QStringLiteral("file")), ComError);
}

TEST_F(HttpRequestTest, UrlsAreSentEncoded)
{
    // The space and the é are percent-encoded on the wire. The server's recorded path still
    // compares equal to the unencoded text, so neither end double-encodes.
    server.route(QStringLiteral("/a folder/caf\u00e9.xml"), HttpReply::text("found"));
    EXPECT_EQ(get(QStringLiteral("a folder/caf\u00e9.xml"))->responseText(), "found");
    EXPECT_EQ(server.requests().last().path, QStringLiteral("/a folder/caf\u00e9.xml"));
}

TEST_F(HttpRequestTest, OnlyHttpSchemesAreFetched)
{
    // open accepts these URLs. Only send refuses them, and it leaves status at 0.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
        HttpRequest request;
        request.open(QStringLiteral("GET"), QString::fromLatin1(url));
        EXPECT_THROW(request.send(), ComError) << url;
        EXPECT_EQ(request.status(), 0);
    }
}

TEST_F(HttpRequestTest, MisuseIsRefusedClearly)
{
    HttpRequest request;
    // Refused in turn: send before open, an asynchronous open (third argument true), a method
    // containing a space, a header value with CR LF, and a header name containing a space.
    EXPECT_THROW(request.send(), ComError);
    EXPECT_THROW(request.open(QStringLiteral("GET"), server.url(QStringLiteral("x")), true),
                 ComError);
    EXPECT_THROW(request.open(QStringLiteral("GET X"), server.url(QStringLiteral("x"))), ComError);
    // After the failed opens, a valid open still works, so the header checks run against an open
    // request.
    request.open(QStringLiteral("GET"), server.url(QStringLiteral("x")));
    EXPECT_THROW(request.setRequestHeader(QStringLiteral("X"), QStringLiteral("a\r\nInjected: 1")),
                 ComError);
    EXPECT_THROW(request.setRequestHeader(QStringLiteral("Bad Name"), QStringLiteral("a")),
                 ComError);
}

TEST_F(HttpRequestTest, RefusedConnectionFailsAsSuchWithStatusZero)
{
    server.route(QStringLiteral("/ok"), HttpReply::text("ok"));
    const HeldPort refusing(HeldPort::Mode::Refusing);
    const QString refusedUrl = refusing.url("x");
    HttpRequest request;
    request.open(QStringLiteral("GET"), server.url(QStringLiteral("ok")));
    // A first request that succeeds makes sure the failure that follows resets the earlier status
    // and body to 0 and empty.
    request.send();
    ASSERT_EQ(request.status(), 200);

    // Refused at once, not given up on after the connect time-out.
    request.open(QStringLiteral("GET"), refusedUrl);
    try {
        request.send();
        FAIL() << "send succeeded";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), kCannotConnect);
        // The description names the URL that was refused, so a user can tell which address failed.
        EXPECT_TRUE(e.description().contains(refusedUrl)) << e.description().toStdString();
    }
    EXPECT_EQ(request.status(), 0);
    EXPECT_TRUE(request.responseBody().isEmpty());
}

TEST_F(HttpRequestTest, BrokenTransfersFail)
{
    const auto expectFailure = [](const QString& url, std::int32_t number) {
        HttpRequest request;
        request.open(QStringLiteral("GET"), url);
        try {
            request.send();
            ADD_FAILURE() << url.toStdString() << " succeeded";
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), number)
                << url.toStdString() << ": " << e.description().toStdString();
        }
        EXPECT_EQ(request.status(), 0);
    };
    // Neither server ever sends again, so a time-out is the only way out: the short stall
    // limit is what these two wait for.
    HttpRequest::setTimeouts({15000ms, 1s});
    const HeldPort silent(HeldPort::Mode::Silent);
    // One byte is sent and then nothing more, so only the stall limit can end this transfer.
    HttpReply stalled = HttpReply::text(QByteArray(1000, 'x'));
    stalled.stallAfter = 1;
    server.route(QStringLiteral("/stalled"), stalled);
    expectFailure(silent.url("silent"), kTimeout);
    expectFailure(server.url(QStringLiteral("stalled")), kTimeout);

    // With the usual limits, so that a slow server cannot pass for a stalled one.
    HttpRequest::setTimeouts(HttpTimeouts{});
    HttpReply cut = HttpReply::text(QByteArray(1000, 'x'));
    // The connection closes after 100 of the 1000 bytes. The short body must fail as aborted
    // rather than be taken as complete.
    cut.cutAfter = 100;
    server.route(QStringLiteral("/cut"), cut);
    expectFailure(server.url(QStringLiteral("cut")), kConnectionAborted);
    // None of the failed fetches may be recorded in the cache.
    EXPECT_TRUE(cachedUrls().isEmpty());
}

TEST_F(HttpRequestTest, TheNthTransferFailsOnRequest)
{
    server.route(QStringLiteral("/x"), HttpReply::text("x"));
    server.route(QStringLiteral("/empty"), HttpReply::text(""));
    // Counting from this call, the second transfer fails and only that one, so the third succeeds
    // again. With 1 the very next transfer fails, even one whose body is empty.
    HttpRequest::failTransferAfter(2);
    EXPECT_NO_THROW(get(QStringLiteral("x")));
    EXPECT_THROW(get(QStringLiteral("x")), ComError);
    EXPECT_NO_THROW(get(QStringLiteral("x")));
    HttpRequest::failTransferAfter(1);
    EXPECT_THROW(get(QStringLiteral("empty")), ComError);
}

TEST_F(HttpRequestTest, FetchedUrlsAreRecordedAsNormalEntries)
{
    server.route(QStringLiteral("/oi_setup.xml"), HttpReply::text("<setup/>", "text/xml"));
    server.route(QStringLiteral("/echo"), echo);
    get(QStringLiteral("oi_setup.xml"));
    get(QStringLiteral("oi_setup.xml"));
    get(QStringLiteral("missing"));
    HttpRequest post;
    post.open(QStringLiteral("POST"), server.url(QStringLiteral("echo")));
    post.send(QStringLiteral("x"));
    // Two GETs of the same URL leave one entry, while an unrouted path and a POST leave none, so
    // exactly one entry remains.
    const QList<UrlCacheEntry> entries = UrlCache(machine.machine()).entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].url, server.url(QStringLiteral("oi_setup.xml")));
    EXPECT_EQ(entries[0].type, UrlCacheType::Normal);
}

TEST_F(HttpRequestTest, DownloadsReplaceTheTargetOnlyWhenComplete)
{
    HttpReply cut = HttpReply::text(QByteArray(100000, 'n'));
    cut.cutAfter = 5000;
    server.route(QStringLiteral("/new.dll"),
                 HttpReply::text("new content", "application/octet-stream"));
    server.route(QStringLiteral("/cut.dll"), cut);
    server.route(QStringLiteral("/error.dll"), HttpReply::text("oops", "text/plain", 500));
    QTemporaryDir dir;
    const std::filesystem::path target = dir.filePath(QStringLiteral("file.dll")).toStdString();
    auto content = [&] {
        QFile file(QString::fromStdString(target.string()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    // Hidden files are listed too, so a temporary file left beside the target would fail the
    // check.
    auto filesInDir = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };
    const HeldPort refusing(HeldPort::Mode::Refusing);

    const struct
    {
        const char* name;
        QString url;
        // A failNth of 1 makes the injected failure hit the download's own transfer; 0 turns
        // injection off for the other rows.
        int failNth;
    } failures[] = {
        {"cut short", server.url(QStringLiteral("cut.dll")), 0},
        {"status 500", server.url(QStringLiteral("error.dll")), 0},
        {"status 404", server.url(QStringLiteral("missing.dll")), 0},
        {"injected", server.url(QStringLiteral("new.dll")), 1},
        {"refused", refusing.url("new.dll"), 0},
    };
    // Runs before the target exists, to check that a failed download does not create it.
    EXPECT_FALSE(HttpRequest::downloadToFile(server.url(QStringLiteral("missing.dll")), target));
    EXPECT_TRUE(filesInDir().isEmpty()); // nothing written where nothing was
    {
        QFile old(QString::fromStdString(target.string()));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    // Every failure here, whether a short body, an error status, an injected failure or a refused
    // connection, must leave the old content and only the one file.
    for (const auto& f : failures) {
        HttpRequest::failTransferAfter(f.failNth);
        EXPECT_FALSE(HttpRequest::downloadToFile(f.url, target)) << f.name;
        EXPECT_EQ(content(), "old content") << f.name;
        EXPECT_EQ(filesInDir(), QStringList({"file.dll"})) << f.name;
    }
    EXPECT_TRUE(HttpRequest::downloadToFile(server.url(QStringLiteral("new.dll")), target));
    EXPECT_EQ(content(), "new content");
    EXPECT_EQ(filesInDir(), QStringList({"file.dll"}));
    EXPECT_TRUE(cachedUrls().contains(server.url(QStringLiteral("new.dll"))));
    // A target inside a folder that does not exist fails even though the transfer itself succeeds.
    EXPECT_FALSE(
        HttpRequest::downloadToFile(server.url(QStringLiteral("new.dll")),
                                    dir.filePath(QStringLiteral("no/such/folder")).toStdString()));
}

TEST_F(HttpRequestTest, ABodyThatOnlyTheConnectionClosingEndsIsNotTakenForAWholeFile)
{
    const QByteArray content(135000, 'c');
    HttpReply whole = HttpReply::text(content, "application/octet-stream");
    // No length is sent, so only the connection closing ends the body. half cuts the same reply in
    // the middle, and the client cannot tell that apart from a whole body.
    whole.closeDelimited = true;
    HttpReply half = whole;
    half.cutAfter = content.size() / 2;
    server.route(QStringLiteral("/whole.dll"), whole);
    server.route(QStringLiteral("/half.dll"), half);
    server.route(QStringLiteral("/sized.dll"),
                 HttpReply::text(content, "application/octet-stream"));
    QTemporaryDir dir;
    const std::filesystem::path target = dir.filePath(QStringLiteral("file.dll")).toStdString();
    const struct
    {
        const char* path;
        // Marked requires a body whose end the server marked, so both close-delimited replies are
        // refused even when whole. CheckedByCaller accepts them and leaves the check to the
        // caller.
        HttpRequest::Completeness completeness;
        bool accepted;
    } cases[] = {
        {"half.dll", HttpRequest::Completeness::Marked, false},
        {"whole.dll", HttpRequest::Completeness::Marked, false},
        {"sized.dll", HttpRequest::Completeness::Marked, true},
        // The caller proves the content by a digest of its own.
        {"whole.dll", HttpRequest::Completeness::CheckedByCaller, true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(target);
        QString failure;
        EXPECT_EQ(HttpRequest::downloadToFile(server.url(QString::fromLatin1(c.path)), target,
                                              c.completeness, &failure),
                  c.accepted)
            << c.path;
        // failure is filled exactly when the download is refused, and left empty when it succeeds.
        EXPECT_EQ(failure.isEmpty(), c.accepted) << c.path << ": " << failure.toStdString();
        EXPECT_EQ(std::filesystem::exists(target), c.accepted) << c.path;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.accepted ? 1 : 0)
            << c.path;
    }
}

TEST_F(HttpRequestTest, ADownloadThatTheDiskCannotTakeFailsWithTheDisksReason)
{
    const SmallDisk disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << "no memory file system can be mounted here";
    // fill() uses up the file system's free space, so every later write on it fails.
    disk.fill();
    const struct
    {
        const char* what;
        qsizetype size;
    } bodies[] = {
        {"a body that the file's buffer holds until the end", 3000},
        {"a body written as it arrives", 135000},
    };
    for (const auto& body : bodies) {
        SCOPED_TRACE(body.what);
        const QString path = QStringLiteral("body%1.dll").arg(body.size);
        server.route(u'/' + path,
                     HttpReply::text(QByteArray(body.size, 'b'), "application/octet-stream"));
        const std::filesystem::path target = disk.path() + "/file.dll";
        QString failure;
        EXPECT_FALSE(HttpRequest::downloadToFile(
            server.url(path), target, HttpRequest::Completeness::CheckedByCaller, &failure));
        // The failure must carry the system's own message. Neither write path may leave a partial
        // file behind, so the filler is the only file.
        EXPECT_TRUE(failure.contains(QLatin1String("No space left on device")))
            << failure.toStdString();
        EXPECT_EQ(QDir(QString::fromStdString(disk.path())).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("fill")});
    }
}

TEST_F(HttpRequestTest, TheWaitHookRunsWhileTheServerKeepsTheRequestWaiting)
{
    // The server answers only once the client's thread has shown it is not blocked: the
    // hook has run three times. A request from within the hook finds the thread busy.
    std::atomic<int> calls{0};
    std::atomic<bool> nestedRefused{false};
    // Only the first call on the test's own thread starts a nested request. Every call returns
    // true, which lets the waiting transfer go on.
    const auto callerThread = std::this_thread::get_id();
    setTransferWaitHook([&] {
        if (std::this_thread::get_id() != callerThread || calls.fetch_add(1) != 0)
            return true;
        HttpRequest nested;
        nested.open(QStringLiteral("GET"), server.url(QStringLiteral("late")));
        try {
            nested.send();
        } catch (const ComError&) {
            // The nested send must throw because its thread is already inside a transfer; the test
            // only records that it did.
            nestedRefused = true;
        }
        return true;
    });
    server.route(QStringLiteral("/late"), [&](const HttpExchange&) {
        waitFor([&] { return calls.load() >= 3; });
        return HttpReply::text("late");
    });
    const auto request = get(QStringLiteral("late"));
    // Removed right after the request, so later tests run without the hook.
    setTransferWaitHook({});
    EXPECT_EQ(request->responseText(), QStringLiteral("late"));
    EXPECT_GE(calls.load(), 3);
    EXPECT_TRUE(nestedRefused.load());
}

TEST_F(HttpRequestTest, AThreadsOwnHookStopsItsTransfersAsCancelled)
{
    // The server stalls after a byte: only the hook can end these transfers in time.
    HttpReply stalled = HttpReply::text(QByteArray(1000, 'x'), "application/octet-stream");
    stalled.stallAfter = 1;
    server.route(QStringLiteral("/stalled"), stalled);
    const auto callerThread = std::this_thread::get_id();
    std::atomic<int> processHookCalls{0};
    // Counts calls on the test's thread only. While a thread hook is installed there, this process
    // hook must never be called.
    setTransferWaitHook([&] {
        if (std::this_thread::get_id() == callerThread)
            ++processHookCalls;
        return true;
    });
    int threadHookCalls = 0;
    QString failure;
    std::int32_t number = 0;
    const QTemporaryDir dir;
    const std::filesystem::path target =
        dir.filePath(QStringLiteral("Zrv_SysTray.exe")).toStdString();
    {
        // Returns false on every third call, so each of the two transfers is cancelled at its
        // third wait, for 6 calls in all. Leaving the scope removes the hook.
        const ThreadTransferWaitHook stopping([&] { return ++threadHookCalls % 3 != 0; });
        EXPECT_FALSE(HttpRequest::downloadToFile(server.url(QStringLiteral("stalled")), target,
                                                 HttpRequest::Completeness::Marked, &failure));
        try {
            get(QStringLiteral("stalled"));
        } catch (const ComError& error) {
            number = error.number();
        }
    }
    setTransferWaitHook({});
    EXPECT_EQ(threadHookCalls, 6);
    EXPECT_EQ(processHookCalls.load(), 0);
    // A cancelled download reports it in failure, and a cancelled send throws with the cancelled
    // number.
    EXPECT_TRUE(failure.endsWith(QStringLiteral("failed: it was cancelled")))
        << failure.toStdString();
    EXPECT_EQ(number, kCancelled);
    // The cancelled download leaves neither the target nor any temporary file.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(HttpRequestTest, ADownloadEndsByTheDeadlineItsSizeGives)
{
    // As the cases' expected times show, a transfer earns the allowance plus its size at the floor
    // rate, capped. 100 bytes earn 0.2 s + 100/1000 s = 0.3 s, and nothing may run past 0.7 s.
    HttpTimeouts limits;
    limits.allowance = 200ms;
    limits.floorBytesPerSecond = 1000;
    limits.cap = 700ms;
    HttpRequest::setTimeouts(limits);
    // Sends size bytes in pieces of piece bytes with pauseMs between them. slow.dll is 10 pieces
    // of 10 bytes 100 ms apart, about a second in all; brisk.dll is 4 pieces of 150 bytes, about
    // 0.3 s.
    const auto trickled = [](qint64 size, qint64 piece, int pauseMs, bool chunked) {
        HttpReply reply = HttpReply::text(QByteArray(size, 't'), "application/octet-stream");
        reply.trickleBytes = piece;
        reply.trickleMs = pauseMs;
        reply.chunked = chunked;
        return reply;
    };
    // Longer than the allowance alone; well within what its size adds.
    server.route(QStringLiteral("/brisk.dll"), trickled(600, 150, 80, false));
    // Whole after a second: long past the 0.3 s its 100 bytes earn.
    server.route(QStringLiteral("/slow.dll"), trickled(100, 10, 100, false));
    // No length declared: what has arrived earns the time.
    server.route(QStringLiteral("/slow-chunks.dll"), trickled(100, 10, 100, true));
    // Brisk, no length declared, whole only after ten seconds: the cap ends it.
    server.route(QStringLiteral("/endless.dll"), trickled(1000000, 1000, 10, true));
    QTemporaryDir dir;
    const std::filesystem::path target = dir.filePath(QStringLiteral("file.dll")).toStdString();
    {
        QFile old(QString::fromStdString(target.string()));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    const auto content = [&] {
        QFile file(QString::fromStdString(target.string()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    // Captures the limit that the failure text reports, so it can be compared with the range each
    // row expects.
    const QRegularExpression took(QStringLiteral("took longer than ([0-9.]+) s for"));
    const struct
    {
        const char* path;
        const char* reason; // nullptr: the download completes
        double minSeconds;  // the time the failure says the transfer had
        double maxSeconds;
    } cases[] = {
        {"slow.dll", "for 100 bytes", 0.3, 0.3},
        {"slow-chunks.dll", "declared no length", 0.2, 0.6},
        {"endless.dll", "declared no length", 0.7, 0.7},
        {"brisk.dll", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        const QString url = server.url(QString::fromLatin1(c.path));
        QString failure;
        EXPECT_EQ(
            HttpRequest::downloadToFile(url, target, HttpRequest::Completeness::Marked, &failure),
            !c.reason)
            << c.path << ": " << failure.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"file.dll"}))
            << c.path;
        // A completed download is brisk.dll's 600 bytes; every refused one leaves the old content.
        EXPECT_EQ(content(), c.reason ? QByteArray("old content") : QByteArray(600, 't')) << c.path;
        if (!c.reason)
            continue;
        EXPECT_TRUE(failure.contains(url) && failure.contains(QLatin1String(c.reason)))
            << failure.toStdString();
        const QRegularExpressionMatch match = took.match(failure);
        ASSERT_TRUE(match.hasMatch()) << failure.toStdString();
        EXPECT_GE(match.captured(1).toDouble(), c.minSeconds) << failure.toStdString();
        EXPECT_LE(match.captured(1).toDouble(), c.maxSeconds) << failure.toStdString();
    }

    // A request's body meets the same deadline.
    HttpRequest request;
    request.open(QStringLiteral("GET"), server.url(QStringLiteral("slow.dll")));
    try {
        request.send();
        ADD_FAILURE() << "send succeeded";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), kTimeout) << e.description().toStdString();
    }
    EXPECT_EQ(request.status(), 0);
    EXPECT_TRUE(request.responseBody().isEmpty());
    // Only brisk.dll completed, so it is the only recorded URL.
    EXPECT_EQ(cachedUrls(), QStringList({server.url(QStringLiteral("brisk.dll"))}));
}

TEST_F(HttpRequestTest, ABodyLongerThanItsContentLengthIsRefused)
{
    HttpReply longer = HttpReply::text(QByteArray(3000, 'o'), "application/octet-stream");
    // 3000 bytes are sent under a declared length of 1000, so the body overruns its
    // Content-Length, with chunked transfer or without it.
    longer.declaredLength = 1000;
    HttpReply longerChunks = longer;
    longerChunks.chunked = true;
    // Compressed, a body rightly grows beyond the length it travelled with.
    const QByteArray plain(100000, 'z');
    // qCompress puts a 4-byte length in front of its zlib stream. mid(4) strips that, leaving the
    // stream that deflate encoding carries.
    HttpReply deflated = HttpReply::text(qCompress(plain).mid(4), "application/octet-stream");
    deflated.addHeader("Content-Encoding", "deflate");
    server.route(QStringLiteral("/longer.dll"), longer);
    server.route(QStringLiteral("/longer-chunks.dll"), longerChunks);
    server.route(QStringLiteral("/deflated.dll"), deflated);
    // The length of a redirect's own body is no promise for the body it leads to.
    HttpReply moved = HttpReply::text(QByteArray(3000, 'm'), "text/html", 302);
    moved.addHeader("Location", "/deflated.dll");
    server.route(QStringLiteral("/moved.dll"), moved);
    QTemporaryDir dir;
    const std::filesystem::path target = dir.filePath(QStringLiteral("file.dll")).toStdString();
    const struct
    {
        const char* path;
        bool accepted;
    } cases[] = {{"longer.dll", false},
                 {"longer-chunks.dll", false},
                 {"deflated.dll", true},
                 {"moved.dll", true}};
    for (const auto& c : cases) {
        std::filesystem::remove(target);
        const QString url = server.url(QString::fromLatin1(c.path));
        QString failure;
        EXPECT_EQ(
            HttpRequest::downloadToFile(url, target, HttpRequest::Completeness::Marked, &failure),
            c.accepted)
            << c.path << ": " << failure.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.accepted ? 1 : 0)
            << c.path;
        HttpRequest request;
        request.open(QStringLiteral("GET"), url);
        // Accepted rows must also decode through send to the full 100000 bytes; moved.dll reaches
        // them through its redirect.
        if (c.accepted) {
            request.send();
            EXPECT_EQ(request.responseBody(), plain);
            continue;
        }
        // Refused rows name the URL and the declared length, and a plain send of them throws with
        // status left at 0.
        EXPECT_TRUE(failure.contains(url) &&
                    failure.contains(QLatin1String("longer than the 1000 bytes")))
            << failure.toStdString();
        EXPECT_THROW(request.send(), ComError) << c.path;
        EXPECT_EQ(request.status(), 0) << c.path;
    }
}

namespace {

// Over https the machine's trust decides: the host's store and the roots the machine was
// given. Every other certificate is refused, naming the host, and never silently taken.
TEST_F(HttpRequestTest, HttpsTakesOnlyACertificateThatTheMachineTrustsForTheHost)
{
    const CertificateCases certificates;
    TrustedRoots::add(machine.machine(), certificates.trustedAuthorityPem());
    for (const CertificateCase& c : certificates.cases()) {
        SCOPED_TRACE(c.what);
        // Each case gets its own server with that case's TLS setup, so no certificate answers for
        // another case.
        LocalHttpServer secure(c.tls);
        secure.route(QStringLiteral("/file.dll"), HttpReply::text("whole"));
        const QString url = QStringLiteral("https://%1:%2/file.dll")
                                .arg(CertificateCases::host())
                                .arg(secure.port());
        HttpRequest request;
        request.open(QStringLiteral("GET"), url);
        if (c.accepted) {
            request.send();
            EXPECT_EQ(request.status(), 200);
            EXPECT_EQ(request.responseBody(), QByteArray("whole"));
            continue;
        }
        try {
            request.send();
            ADD_FAILURE() << "taken";
        } catch (const ComError& e) {
            // A refusal reports SecureChannelError and names the host, rather than a generic
            // connection failure.
            EXPECT_EQ(e.number(), HttpRequest::SecureChannelError);
            EXPECT_TRUE(e.description().contains(QStringLiteral("no trusted connection to ") +
                                                 CertificateCases::host()))
                << e.description().toStdString();
        }
        QTemporaryDir dir;
        const std::filesystem::path target = dir.filePath(QStringLiteral("file.dll")).toStdString();
        QString failure;
        EXPECT_FALSE(
            HttpRequest::downloadToFile(url, target, HttpRequest::Completeness::Marked, &failure));
        EXPECT_FALSE(std::filesystem::exists(target));
        // The server recorded no request: the handshake failed before any request was sent, for
        // send and downloadToFile alike.
        EXPECT_EQ(secure.requests().size(), 0);
    }
}

} // namespace
