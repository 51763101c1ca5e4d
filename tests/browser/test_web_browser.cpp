/*
 * Tests WebBrowser against a local HTTP server. It covers certificate checks against the machine's
 * roots, headers sent only with top-level navigations and no caching, the order of navigation
 * events and cancelling a link, reading form fields, and scripts that fail or answer too late. It
 * also covers document text, silent page dialogs, and documents that refuse context menus and
 * selection. One browser is shared by every test of the suite, while each test gets a fresh server
 * with its own routes. So every test that connects to the browser's signals disconnects before its
 * locals go away, and one that changes the script time-out sets it back.
 */
#include "browser/BrowserGestures.h"
#include "browser/WebBrowser.h"
#include "net/TrustedRoots.h"
#include "support/CertificateCases.h"
#include "support/LocalHttpServer.h"
#include "support/TestApplication.h"
#include "support/TestMachine.h"

#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <optional>

namespace zrv::test {
namespace {

// One browser for the suite: a start costs about a second.
class WebBrowserTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        application();
        // The browser is shown at a fixed size so its view can lay out and take the mouse events
        // the last test sends to it.
        s_browser = new WebBrowser();
        s_browser->resize(640, 480);
        s_browser->show();
    }
    static void TearDownTestSuite()
    {
        delete s_browser;
        s_browser = nullptr;
    }

    WebBrowserTest()
    {
        // form.html has two fields found by name and one by id, text split by a line break, a
        // script function answering 42, and a link to second.html.
        m_server.route(
            QStringLiteral("/form.html"),
            HttpReply::text("<html><body><form name='signup'>"
                            "<input type='hidden' name='totalSteps' value='4'>"
                            "<input type='hidden' id='currentStep' value='3.1'>"
                            "<input type='password' name='password' value='secret-1'>"
                            "</form><p>Your new address is <b>ben@zorva.co.uk</b><br>To read"
                            " your mail</p><script>function answer() { return 42; }</script>"
                            "<a id='link' href='/second.html'>on</a></body></html>",
                            "text/html"));
        // second.html allows caching for an hour, so a second request for it shows that the
        // browser does not cache.
        m_server.route(QStringLiteral("/second.html"),
                       HttpReply::text("<html><body><p id='text'>Second page with text to select"
                                       "</p><img src='/picture.gif'></body></html>",
                                       "text/html")
                           .addHeader("Cache-Control", "max-age=3600"));
        // The picture is fetched by second.html; only its request headers are checked.
        m_server.route(QStringLiteral("/picture.gif"), HttpReply::text("GIF89a", "image/gif"));
        // alert.html blocks on an alert at load, then sets the title from a confirm, so the title
        // shows how the confirm was answered.
        m_server.route(
            QStringLiteral("/alert.html"),
            HttpReply::text("<html><body onload=\"alert('stop'); "
                            "document.title = confirm('sure?') ? 'yes' : 'no';\">x</body></html>",
                            "text/html"));
    }

    // Navigates and waits for the document to complete; false on time-out.
    bool load(const QString& path, const QString& headers = {})
    {
        // waitForDocument connects to documentComplete before navigate is called, so a fast
        // completion is not missed.
        return waitForDocument(*s_browser,
                               [&] { s_browser->navigate(QUrl(m_server.url(path)), headers); });
    }

    // Runs a page script and waits for its answer.
    std::pair<bool, QVariant> run(const QString& script)
    {
        return runPageScript(*s_browser, script);
    }

    // Filters the server's log by path, keeping the order in which the requests came.
    QList<HttpExchange> requestsFor(const QString& path) const
    {
        QList<HttpExchange> found;
        for (const HttpExchange& exchange : m_server.requests())
            if (exchange.path == path)
                found << exchange;
        return found;
    }

    static WebBrowser* s_browser;
    LocalHttpServer m_server;
};

WebBrowser* WebBrowserTest::s_browser = nullptr;

// The engine's own store does not decide alone: a certificate it does not know is taken
// only when it verifies against the machine's roots for the host, and any other is refused
// with the reason, before the page's server sees a request.
TEST_F(WebBrowserTest, HttpsPagesLoadOnlyWithACertificateTheMachineTrusts)
{
    // The authority is added to the test machine's roots; each case then gets a server with its
    // own TLS setup.
    TestMachine machine;
    const CertificateCases certificates;
    TrustedRoots::add(machine.machine(), certificates.trustedAuthorityPem());
    for (const CertificateCase& c : certificates.cases()) {
        SCOPED_TRACE(c.what);
        LocalHttpServer secure(c.tls);
        secure.route(
            QStringLiteral("/page.html"),
            HttpReply::text("<html><body><p id='text'>served</p></body></html>", "text/html"));
        QStringList refusals;
        // Both connections are dropped before the checks, so the next case's navigation cannot
        // write into this case's destroyed locals.
        const auto refused = QObject::connect(
            s_browser, &WebBrowser::certificateRefused,
            [&refusals](const QUrl&, const QString& reason) { refusals << reason; });
        bool loaded = false;
        const auto complete = QObject::connect(s_browser, &WebBrowser::documentComplete,
                                               [&loaded](const QUrl&, bool ok) { loaded = ok; });
        // A refused certificate still ends in documentComplete, with ok false, so the wait
        // succeeds in both kinds of case.
        EXPECT_TRUE(waitForDocument(*s_browser, [&] {
            s_browser->navigate(QUrl(QStringLiteral("https://%1:%2/page.html")
                                         .arg(CertificateCases::host())
                                         .arg(secure.port())));
        }));
        QObject::disconnect(refused);
        QObject::disconnect(complete);
        EXPECT_EQ(loaded, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(refusals.isEmpty()) << refusals.join(u' ').toStdString();
            EXPECT_EQ(run(QStringLiteral("document.getElementById('text').textContent")).second,
                      QVariant(QStringLiteral("served")));
            continue;
        }
        // A refusal is reported exactly once, names the host, and happens before the server sees
        // any request.
        ASSERT_EQ(refusals.size(), 1);
        EXPECT_TRUE(refusals.first().contains(CertificateCases::host()))
            << refusals.first().toStdString();
        EXPECT_TRUE(secure.requests().isEmpty());
    }
}

TEST_F(WebBrowserTest, HeadersGoWithEveryTopLevelNavigationAndNothingIsCached)
{
    // A blank before the colon is dropped rather than sent as a broken header.
    ASSERT_TRUE(
        load(QStringLiteral("/form.html"),
             QStringLiteral("Pragma : No-Cache\r\nCache-control:no-cache, must revalidate")));
    // The same page is loaded first without headers and then with them; the log shows which
    // request carried them.
    ASSERT_TRUE(load(QStringLiteral("/second.html")));
    ASSERT_TRUE(
        load(QStringLiteral("/second.html"),
             QStringLiteral("Pragma: No-Cache\r\nCache-control:no-cache, must revalidate")));
    const QList<HttpExchange> first = requestsFor(QStringLiteral("/form.html"));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].header("Pragma"), "No-Cache");
    EXPECT_EQ(first[0].header("Cache-control"), "no-cache, must revalidate");
    // The page said it could be kept for an hour; the browser asked again all the same.
    const QList<HttpExchange> second = requestsFor(QStringLiteral("/second.html"));
    // Two requests, although the page allowed caching for an hour.
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[0].header("Pragma"), "");
    EXPECT_EQ(second[1].header("Pragma"), "No-Cache");
    // A picture of the page is no navigation.
    const QList<HttpExchange> pictures = requestsFor(QStringLiteral("/picture.gif"));
    ASSERT_FALSE(pictures.isEmpty());
    EXPECT_EQ(pictures.last().header("Pragma"), "");
}

TEST_F(WebBrowserTest, ReportsANavigationBeforeItStartsThenItsCommitThenItsDocument)
{
    QStringList events;
    bool loaded = false;
    // beforeNavigate gives the address and a flag a handler can set to cancel the navigation.
    const auto a =
        QObject::connect(s_browser, &WebBrowser::beforeNavigate, [&events](const QUrl& url, bool*) {
            events << QStringLiteral("before ") + url.path();
        });
    const auto b =
        QObject::connect(s_browser, &WebBrowser::navigateComplete, [&events](const QUrl& url) {
            events << QStringLiteral("navigated ") + url.path();
        });
    // loaded becomes true once any progress report reaches its maximum.
    const auto c = QObject::connect(
        s_browser, &WebBrowser::progressChange,
        [&loaded](int progress, int progressMax) { loaded |= progress == progressMax; });
    ASSERT_TRUE(load(QStringLiteral("/form.html")));
    EXPECT_TRUE(loaded);
    // A link: the browser reports it as well, and a cancelled one keeps the page and
    // reports nothing more; the next load is reported as usual.
    const auto d =
        QObject::connect(s_browser, &WebBrowser::beforeNavigate, [](const QUrl& url, bool* cancel) {
            if (url.path() == QLatin1String("/second.html"))
                *cancel = true;
        });
    events.clear();
    run(QStringLiteral("document.getElementById('link').click()"));
    // The first event is the link's before; after it the page must still be form.html.
    ASSERT_TRUE(QTest::qWaitFor([&events] { return !events.isEmpty(); }, BrowserTimeoutMs));
    EXPECT_EQ(s_browser->locationUrl().path(), QStringLiteral("/form.html"));
    ASSERT_TRUE(load(QStringLiteral("/form.html")));
    for (auto connection : {a, b, c, d})
        QObject::disconnect(connection);
    // The cancelled link has no navigated entry; only the next load reports a commit.
    EXPECT_EQ(events, (QStringList{QStringLiteral("before /second.html"),
                                   QStringLiteral("before /form.html"),
                                   QStringLiteral("navigated /form.html")}));
}

TEST_F(WebBrowserTest, EventsOfOneLoadComeOnceInOrder)
{
    QStringList events;
    const auto a =
        QObject::connect(s_browser, &WebBrowser::beforeNavigate,
                         [&events](const QUrl&, bool*) { events << QStringLiteral("before"); });
    const auto b =
        QObject::connect(s_browser, &WebBrowser::navigateComplete,
                         [&events](const QUrl&) { events << QStringLiteral("navigated"); });
    const auto c =
        QObject::connect(s_browser, &WebBrowser::documentComplete, [&events](const QUrl&, bool ok) {
            events << (ok ? "complete" : "failed");
        });
    // Twice the same address: the second load commits no new address and still completes.
    ASSERT_TRUE(load(QStringLiteral("/form.html")));
    ASSERT_TRUE(load(QStringLiteral("/form.html")));
    for (auto connection : {a, b, c})
        QObject::disconnect(connection);
    const QStringList once{QStringLiteral("before"), QStringLiteral("navigated"),
                           QStringLiteral("complete")};
    // The second load of the same address gives the same three events again, once each.
    EXPECT_EQ(events, once + once);
}

TEST_F(WebBrowserTest, ReadsNamedElementsAndLeavesMissingOnesOut)
{
    ASSERT_TRUE(load(QStringLiteral("/form.html")));
    std::optional<QMap<QString, QString>> values;
    // totalSteps and password are found by name and currentStep by id; submitCode does not exist
    // and must be left out of the map rather than given as empty.
    s_browser->readElementValues({QStringLiteral("totalSteps"), QStringLiteral("currentStep"),
                                  QStringLiteral("password"), QStringLiteral("submitCode")},
                                 [&values](bool ok, const QMap<QString, QString>& found) {
                                     EXPECT_TRUE(ok);
                                     values = found;
                                 });
    ASSERT_TRUE(QTest::qWaitFor([&values] { return values.has_value(); }, BrowserTimeoutMs));
    const QMap<QString, QString> expected{{QStringLiteral("totalSteps"), QStringLiteral("4")},
                                          {QStringLiteral("currentStep"), QStringLiteral("3.1")},
                                          {QStringLiteral("password"), QStringLiteral("secret-1")}};
    EXPECT_EQ(*values, expected);
}

TEST_F(WebBrowserTest, ScriptsRunInThePageAndAThrowIsAFailure)
{
    ASSERT_TRUE(load(QStringLiteral("/form.html")));
    // The value is checked only where a script succeeds with a value. A document object succeeds
    // but gives no value; an unknown function, a throw and text that is not a script all fail.
    const struct
    {
        const char* script;
        bool ok;
        QVariant value;
    } cases[] = {
        {"answer()", true, 42},
        {"document.forms['signup'].elements.length", true, 3},
        {"document.forms['signup']", true, QVariant()}, // an object is no value to return
        {"undefinedFunction()", false, QVariant()},
        {"throw new Error('no')", false, QVariant()},
        {"this is no script", false, QVariant()},
    };
    for (const auto& c : cases) {
        const auto [ok, value] = run(QLatin1String(c.script));
        EXPECT_EQ(ok, c.ok) << c.script;
        if (c.ok && c.value.isValid()) {
            // Compared as ints, so the check does not depend on the numeric type the answer
            // arrives in.
            EXPECT_EQ(value.toInt(), c.value.toInt()) << c.script;
        }
    }
}

TEST_F(WebBrowserTest, AnAnswerLaterThanTheTimeoutCountsAsNone)
{
    ASSERT_TRUE(load(QStringLiteral("/form.html")));
    // A zero time-out makes the call answer as failed before the page's own answer arrives.
    s_browser->setScriptTimeout(0);
    int answers = 0;
    bool answeredOk = true;
    s_browser->runScript(QStringLiteral("answer()"), [&](bool ok, const QVariant&) {
        ++answers;
        answeredOk = ok;
    });
    // Setting it back right away leaves the call already made on zero, and later tests of the
    // shared browser on the default.
    s_browser->setScriptTimeout(WebBrowser::DefaultScriptTimeoutMs);
    ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers > 0; }, BrowserTimeoutMs));
    // The page's own answer, which comes after, is not given a second time.
    run(QStringLiteral("1"));
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(answeredOk);
}

TEST_F(WebBrowserTest, DocumentTextKeepsLineBreaks)
{
    ASSERT_TRUE(load(QStringLiteral("/form.html")));
    std::optional<QString> text;
    s_browser->documentText([&text](bool ok, const QString& found) {
        EXPECT_TRUE(ok);
        text = found;
    });
    ASSERT_TRUE(QTest::qWaitFor([&text] { return text.has_value(); }, BrowserTimeoutMs));
    // The line break element becomes a newline, while the bold address stays inline within its
    // line.
    EXPECT_TRUE(
        text->contains(QStringLiteral("Your new address is ben@zorva.co.uk\nTo read your mail")))
        << qPrintable(*text);
}

TEST_F(WebBrowserTest, PageDialogsAreSilent)
{
    // The page's alert would hold its load; its confirm is answered No.
    ASSERT_TRUE(load(QStringLiteral("/alert.html")));
    // The test waits on the title because it is set from the confirm only after the alert; "no"
    // shows the confirm was answered No.
    ASSERT_TRUE(QTest::qWaitFor([] { return s_browser->view()->title() == QLatin1String("no"); },
                                BrowserTimeoutMs));
}

TEST_F(WebBrowserTest, NoContextMenuOrSelectionAlsoAfterALink)
{
    ASSERT_TRUE(load(QStringLiteral("/form.html")));
    // The menu and selection are refused on the first document, then again after a link leads to a
    // new one, so the refusal must be set up for each document.
    EXPECT_TRUE(cancelsMenuAndSelection(*s_browser));
    ASSERT_TRUE(waitForDocument(
        *s_browser, [this] { run(QStringLiteral("document.getElementById('link').click()")); }));
    ASSERT_EQ(s_browser->locationUrl().path(), QStringLiteral("/second.html"));
    EXPECT_TRUE(cancelsMenuAndSelection(*s_browser));
    // The real mouse is tried on second.html's paragraph.
    expectNoSelectionOrMenuByMouse(*s_browser, QStringLiteral("text"));
}

} // namespace
} // namespace zrv::test
