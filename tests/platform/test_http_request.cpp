#include "platform/ComError.h"
#include "platform/HttpRequest.h"
#include "platform/UrlCache.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace zrv;
using namespace zrv::test;
using namespace std::chrono_literals;

namespace {

constexpr std::int32_t kCannotConnect = static_cast<std::int32_t>(0x80072EFDu);
constexpr std::int32_t kTimeout = static_cast<std::int32_t>(0x80072EE2u);
constexpr std::int32_t kConnectionAborted = static_cast<std::int32_t>(0x80072EFEu);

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
        EXPECT_EQ(request.getResponseHeader(QStringLiteral("x-seen")), "value 1");
        EXPECT_EQ(request.responseBody(), c.sentMethod + " " + c.sentBody);
        const HttpExchange seen = server.requests().last();
        EXPECT_EQ(seen.method, c.sentMethod);
        EXPECT_EQ(seen.body, c.sentBody);
    }
}

TEST_F(HttpRequestTest, AccountCheckHeadersArriveInOrderAndTheCookieIsRead)
{
    HttpReply reply = HttpReply::text("<multistatus/>", "text/xml", 207);
    reply.addHeader("Set-Cookie", "WEBDAV_ID_jo=eF9kZV8x; path=/");
    reply.addHeader("Set-Cookie", "other=1");
    server.route(QStringLiteral("/jo"), reply);
    server.requireAuth(QStringLiteral("/jo"), LocalHttpServer::Auth::Basic, QStringLiteral("jo@zorva.de"),
                       QStringLiteral("pw"));

    HttpRequest request;
    request.open(QStringLiteral("PROPFIND"), server.url(QStringLiteral("jo")), false,
                 QStringLiteral("jo@zorva.de"), QStringLiteral("pw"));
    request.setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("text/xml"));
    request.setRequestHeader(QStringLiteral("Depth"), QStringLiteral("0"));
    request.setRequestHeader(QStringLiteral("User-Agent"), QStringLiteral("Zorva-Addin Authentification"));
    request.setRequestHeader(QStringLiteral("Set-Cookie"), QStringLiteral("WEBDAV_ID_jo=EMPTY"));
    request.send();

    ASSERT_EQ(request.status(), 207);
    EXPECT_EQ(request.getResponseHeaders(QStringLiteral("set-cookie")),
              QStringList({"WEBDAV_ID_jo=eF9kZV8x; path=/", "other=1"}));
    EXPECT_EQ(request.getResponseHeader(QStringLiteral("Set-Cookie")), "WEBDAV_ID_jo=eF9kZV8x; path=/, other=1");
    EXPECT_TRUE(request.getAllResponseHeaders().contains(QLatin1String("Set-Cookie: other=1\r\n")));

    const HttpExchange seen = server.requests().last();
    EXPECT_EQ(seen.user, "jo@zorva.de");
    QStringList order;
    for (const auto& [name, value] : seen.headers) {
        if (QList<QByteArray>{"Content-Type", "Depth", "User-Agent", "Set-Cookie"}.contains(name))
            order << QString::fromLatin1(name + "=" + value);
    }
    EXPECT_EQ(order, QStringList({"Content-Type=text/xml", "Depth=0", "User-Agent=Zorva-Addin Authentification",
                                  "Set-Cookie=WEBDAV_ID_jo=EMPTY"}));
}

TEST_F(HttpRequestTest, ChallengesAreAnsweredOnlyWithTheRightPassword)
{
    server.route(QStringLiteral("/basic"), HttpReply::text("in"));
    server.route(QStringLiteral("/digest"), HttpReply::text("in"));
    server.requireAuth(QStringLiteral("/basic"), LocalHttpServer::Auth::Basic, QStringLiteral("jo"), QStringLiteral("s3cret"));
    server.requireAuth(QStringLiteral("/digest"), LocalHttpServer::Auth::Digest, QStringLiteral("jo"), QStringLiteral("s3cret"));
    const struct
    {
        const char* path;
        QString password;
        int status;
    } cases[] = {
        {"basic", QStringLiteral("s3cret"), 200}, {"digest", QStringLiteral("s3cret"), 200},
        {"basic", QStringLiteral("wrong"), 401},  {"digest", QStringLiteral("wrong"), 401},
        {"basic", QString(), 401},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        const QString user = c.password.isEmpty() ? QString() : QStringLiteral("jo");
        request.open(QStringLiteral("GET"), server.url(QString::fromLatin1(c.path)), false, user, c.password);
        request.send();
        EXPECT_EQ(request.status(), c.status) << c.path << " " << c.password.toStdString();
    }
}

TEST_F(HttpRequestTest, CredentialsReachNeitherTraceNorCache)
{
    server.route(QStringLiteral("/dav"), HttpReply::text("in"));
    server.requireAuth(QStringLiteral("/dav"), LocalHttpServer::Auth::Digest, QStringLiteral("jo"), QStringLiteral("s3cret"));
    qputenv("ZRV_DEBUG", "1");
    testing::internal::CaptureStderr();
    HttpRequest request;
    QString url = server.url(QStringLiteral("dav"));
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
        {"text/plain; charset=iso-8859-1", "\xef\xbb\xbf" "caf\xc3\xa9", QStringLiteral("caf\u00e9")},
        {"text/plain", "caf\xe9!", QStringLiteral("caf\ufffd!")},
    };
    int index = 0;
    for (const auto& c : cases) {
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

    HttpReply toFile;
    toFile.status = 302;
    toFile.addHeader("Location", "file:///etc/passwd");
    server.route(QStringLiteral("/file"), toFile);
    EXPECT_THROW(get(QStringLiteral("file")), ComError);
}

TEST_F(HttpRequestTest, UrlsAreSentEncoded)
{
    server.route(QStringLiteral("/a folder/caf\u00e9.xml"), HttpReply::text("found"));
    EXPECT_EQ(get(QStringLiteral("a folder/caf\u00e9.xml"))->responseText(), "found");
    EXPECT_EQ(server.requests().last().path, QStringLiteral("/a folder/caf\u00e9.xml"));
}

TEST_F(HttpRequestTest, OnlyHttpSchemesAreFetched)
{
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
    EXPECT_THROW(request.send(), ComError);
    EXPECT_THROW(request.open(QStringLiteral("GET"), server.url(QStringLiteral("x")), true), ComError);
    EXPECT_THROW(request.open(QStringLiteral("GET X"), server.url(QStringLiteral("x"))), ComError);
    request.open(QStringLiteral("GET"), server.url(QStringLiteral("x")));
    EXPECT_THROW(request.setRequestHeader(QStringLiteral("X"), QStringLiteral("a\r\nInjected: 1")), ComError);
    EXPECT_THROW(request.setRequestHeader(QStringLiteral("Bad Name"), QStringLiteral("a")), ComError);
}

TEST_F(HttpRequestTest, RefusedConnectionFailsFastWithStatusZero)
{
    server.route(QStringLiteral("/ok"), HttpReply::text("ok"));
    QString refusedUrl;
    {
        LocalHttpServer gone;
        refusedUrl = gone.url(QStringLiteral("x"));
    }
    HttpRequest request;
    request.open(QStringLiteral("GET"), server.url(QStringLiteral("ok")));
    request.send();
    ASSERT_EQ(request.status(), 200);

    request.open(QStringLiteral("GET"), refusedUrl);
    QElapsedTimer timer;
    timer.start();
    try {
        request.send();
        FAIL() << "send succeeded";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), kCannotConnect);
        EXPECT_TRUE(e.description().contains(refusedUrl)) << e.description().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(request.status(), 0);
    EXPECT_TRUE(request.responseBody().isEmpty());
}

TEST_F(HttpRequestTest, BrokenTransfersFail)
{
    HttpRequest::setTimeouts({15000ms, 1s});
    HttpReply silent = HttpReply::text("late");
    silent.delayMs = 20000;
    HttpReply stalled = HttpReply::text(QByteArray(1000, 'x'));
    stalled.stallAfter = 1;
    HttpReply cut = HttpReply::text(QByteArray(1000, 'x'));
    cut.cutAfter = 100;
    const struct
    {
        const char* path;
        HttpReply reply;
        std::int32_t number;
    } cases[] = {
        {"/silent", silent, kTimeout},
        {"/stalled", stalled, kTimeout},
        {"/cut", cut, kConnectionAborted},
    };
    for (const auto& c : cases) {
        server.route(QString::fromLatin1(c.path), c.reply);
        QElapsedTimer timer;
        timer.start();
        HttpRequest request;
        request.open(QStringLiteral("GET"), server.url(QString::fromLatin1(c.path)));
        try {
            request.send();
            ADD_FAILURE() << c.path << " succeeded";
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), c.number) << c.path << ": " << e.description().toStdString();
        }
        EXPECT_LT(timer.elapsed(), 10000) << c.path;
        EXPECT_EQ(request.status(), 0);
    }
    EXPECT_TRUE(cachedUrls().isEmpty());
}

TEST_F(HttpRequestTest, TheNthTransferFailsOnRequest)
{
    server.route(QStringLiteral("/x"), HttpReply::text("x"));
    server.route(QStringLiteral("/empty"), HttpReply::text(""));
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
    const QList<UrlCacheEntry> entries = UrlCache(machine.machine()).entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].url, server.url(QStringLiteral("oi_setup.xml")));
    EXPECT_EQ(entries[0].type, UrlCacheType::Normal);
}

TEST_F(HttpRequestTest, DownloadsReplaceTheTargetOnlyWhenComplete)
{
    HttpReply cut = HttpReply::text(QByteArray(100000, 'n'));
    cut.cutAfter = 5000;
    server.route(QStringLiteral("/new.dll"), HttpReply::text("new content", "application/octet-stream"));
    server.route(QStringLiteral("/cut.dll"), cut);
    server.route(QStringLiteral("/error.dll"), HttpReply::text("oops", "text/plain", 500));
    QTemporaryDir dir;
    const std::filesystem::path target = dir.filePath(QStringLiteral("file.dll")).toStdString();
    auto content = [&] {
        QFile file(QString::fromStdString(target.string()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    auto filesInDir = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };

    const struct
    {
        const char* name;
        QString url;
        int failNth;
    } failures[] = {
        {"cut short", server.url(QStringLiteral("cut.dll")), 0},
        {"status 500", server.url(QStringLiteral("error.dll")), 0},
        {"status 404", server.url(QStringLiteral("missing.dll")), 0},
        {"injected", server.url(QStringLiteral("new.dll")), 1},
        {"refused", QStringLiteral("http://127.0.0.1:1/new.dll"), 0},
    };
    EXPECT_FALSE(HttpRequest::downloadToFile(server.url(QStringLiteral("missing.dll")), target));
    EXPECT_TRUE(filesInDir().isEmpty()); // nothing written where nothing was
    {
        QFile old(QString::fromStdString(target.string()));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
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
    EXPECT_FALSE(HttpRequest::downloadToFile(server.url(QStringLiteral("new.dll")),
                                             dir.filePath(QStringLiteral("no/such/folder")).toStdString()));
}
