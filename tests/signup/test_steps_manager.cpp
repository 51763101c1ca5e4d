/*
 * Drives the sign-up step manager against a real browser and a local HTTP server. Pages from the
 * server carry hidden form fields that the manager reads into its step, total and button state.
 * Its calls that run scripts, read passwords or addresses, or start sign-ups are judged by their
 * answers and by the requests the server records. One browser serves the whole suite, while each
 * test builds its own server, wizard state and manager and sets the service profile to plain HTTP
 * for its lifetime. Calls that answer through a callback are waited on with a timeout, since the
 * browser answers asynchronously.
 */
#include "browser/WebBrowser.h"
#include "config/ServiceProfileSetting.h"
#include "signup/StepsManager.h"
#include "support/LocalHttpServer.h"
#include "support/TestApplication.h"

#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace zrv::test {
namespace {

using setup::StepsManager;

// The cap on every wait in this file, in milliseconds.
constexpr int AnswerTimeoutMs = 30000;

// The form posts to /posted, which the NextStep test checks as the landing page.
QByteArray signupPage(const QByteArray& fields, const QByteArray& body = {})
{
    return "<html><body><form name='signup' method='post' action='/posted'>" + fields + "</form>" +
           body + "</body></html>";
}

QByteArray hidden(const char* name, const char* value)
{
    // The value is wrapped in double quotes so that script values containing single quotes survive
    // in the attribute.
    return QByteArray("<input type='hidden' name='") + name + "' value=\"" + value + "\">";
}

// One browser for the suite, with its step manager; the sign-up host names of the
// wizard state lead to the local server (names under "localhost" are the loopback).
class StepsManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The application object must exist before the browser is created.
        application();
        s_browser = new WebBrowser();
    }
    static void TearDownTestSuite()
    {
        delete s_browser;
        s_browser = nullptr;
    }

    // m_steps is declared after m_language and m_target, so both exist when its constructor
    // receives them.
    StepsManagerTest() : m_steps(m_language, m_target)
    {
        // The test's server speaks plain HTTP, as a profile may ask.
        ServiceProfile plain = ServiceProfile::defaults();
        plain.setScheme(QStringLiteral("http"));
        // Set before initialize and undone in the destructor, so other tests see the default
        // profile.
        setup::setServiceProfile(plain);
        m_steps.initialize(s_browser);
        setup::WizardLanguage& state = m_language;
        state.language = QStringLiteral("english");
        state.targetCode = QStringLiteral("zi_dwnldcom_english");
        // Sign-up hosts become names like "secure.localhost:port", which reach the local server.
        state.domainSuffix = QStringLiteral(".localhost:%1").arg(m_server.port());
        // Every field here is readable: a step of 3.1, a total of 4 and both buttons true.
        m_server.route(
            QStringLiteral("/all.html"),
            HttpReply::text(signupPage(hidden("submitCode", "document.forms['signup'].submit();") +
                                       hidden("totalSteps", "4") + hidden("scrollbar", "no") +
                                       hidden("currentStep", "3.1") + hidden("ButtonBack", "TRUE") +
                                       hidden("ButtonNext", "1")),
                            "text/html"));
        // An unreadable total, a false Next, a missing Back and a script that throws.
        m_server.route(
            QStringLiteral("/some.html"),
            HttpReply::text(signupPage(hidden("currentStep", "3.2") + hidden("totalSteps", "four") +
                                       hidden("ButtonNext", "false") +
                                       hidden("submitCode", "throw 1")),
                            "text/html"));
        m_server.route(QStringLiteral("/none.html"),
                       HttpReply::text("<html><body>plain</body></html>", "text/html"));
        m_server.route(QStringLiteral("/posted"),
                       HttpReply::text("<html><body>thanks</body></html>", "text/html"));
        // Answers every sign-up start, so goRegistration's navigations complete.
        m_server.route(QStringLiteral("/services/signup/*"),
                       HttpReply::text(signupPage({}), "text/html"));
    }
    ~StepsManagerTest() override { setup::setServiceProfile(ServiceProfile::defaults()); }

    bool load(const QString& path)
    {
        return navigateAndWait([&] { s_browser->navigate(QUrl(m_server.url(path))); });
    }
    template <class Start> bool navigateAndWait(Start start)
    {
        bool completed = false;
        // Connected before start, so a quickly finished load isn't missed. The timed-out case
        // returns false.
        const auto connection = QObject::connect(s_browser, &WebBrowser::documentComplete,
                                                 [&completed] { completed = true; });
        start();
        const bool done = QTest::qWaitFor([&completed] { return completed; }, AnswerTimeoutMs);
        // Disconnected so that later loads don't write to this dead local.
        QObject::disconnect(connection);
        return done;
    }
    void analyze()
    {
        bool done = false;
        m_steps.pageAnalyzer([&done] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, AnswerTimeoutMs));
    }
    template <class Answer, class Call> Answer await(Call call)
    {
        std::optional<Answer> answer;
        // The callback fills the optional. On timeout the EXPECT records the failure and a
        // default-constructed Answer is returned.
        call([&answer](Answer value) { answer = value; });
        EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, AnswerTimeoutMs));
        return answer.value_or(Answer());
    }

    static WebBrowser* s_browser;
    LocalHttpServer m_server;
    setup::WizardLanguage m_language;
    setup::InstallTarget m_target;
    StepsManager m_steps;
};

WebBrowser* StepsManagerTest::s_browser = nullptr;

TEST_F(StepsManagerTest, AMissingOrUnreadableFieldKeepsThePreviousValue)
{
    ASSERT_TRUE(load(QStringLiteral("/all.html")));
    analyze();
    // Exact float comparison holds because the page's text and the literal both give the same
    // float.
    EXPECT_EQ(m_steps.getSteps(), 3.1f);
    EXPECT_EQ(m_steps.totalSteps, 4.0f);
    EXPECT_TRUE(m_steps.ButtonBack);
    EXPECT_TRUE(m_steps.ButtonNext);

    ASSERT_TRUE(load(QStringLiteral("/some.html")));
    analyze();
    EXPECT_EQ(m_steps.getSteps(), 3.2f);
    EXPECT_EQ(m_steps.totalSteps, 4.0f); // "four" is no number
    // Missing fields keep their earlier value, just as unreadable ones do.
    EXPECT_TRUE(m_steps.ButtonBack);     // missing
    EXPECT_FALSE(m_steps.ButtonNext);

    ASSERT_TRUE(load(QStringLiteral("/none.html")));
    analyze();
    // A page without fields changes nothing.
    EXPECT_EQ(m_steps.getSteps(), 3.2f);
    EXPECT_FALSE(m_steps.ButtonNext);
}

TEST_F(StepsManagerTest, NextStepRunsThePagesSubmitScript)
{
    // The page's own script submits its form.
    ASSERT_TRUE(load(QStringLiteral("/all.html")));
    analyze();
    bool submitted = false;
    // Submitting navigates to /posted, so the call runs inside navigateAndWait.
    ASSERT_TRUE(navigateAndWait([&] {
        submitted = await<bool>([&](auto done) { m_steps.NextStep(done); });
    })) << qPrintable(s_browser->locationUrl().toString());
    EXPECT_TRUE(submitted);
    EXPECT_EQ(s_browser->locationUrl().path(), QStringLiteral("/posted"));
    EXPECT_EQ(m_server.requests().last().method, "POST");

    // A script that throws, and a page without one (the last script read stays), fail.
    ASSERT_TRUE(load(QStringLiteral("/some.html")));
    analyze();
    EXPECT_FALSE(await<bool>([&](auto done) { m_steps.NextStep(done); }));
    // A manager that never analysed a page has no script to run and answers false.
    StepsManager fresh(m_language, m_target);
    fresh.initialize(s_browser);
    EXPECT_FALSE(await<bool>([&](auto done) { fresh.NextStep(done); }));
}

TEST_F(StepsManagerTest, PasswordPrefersTheSecondField)
{
    const struct
    {
        const char* fields;
        const char* answer;
        const char* kept;
    } cases[] = {
        {"<input type='password' name='password' value='one'><input type='password' "
         "name='password1' value='two'>",
         "two", "two"},
        {"<input type='password' name='password' value='one'>", "one", "one"},
        {"<input type='password' name='password' value=''><input type='password' name='password1' "
         "value=''>",
         "", "before"},
        {"", "", "before"},
    };
    for (const auto& c : cases) {
        // Each case replaces the route's page before loading it.
        m_server.route(QStringLiteral("/password.html"),
                       HttpReply::text(signupPage(c.fields), "text/html"));
        ASSERT_TRUE(load(QStringLiteral("/password.html")));
        // Set beforehand so the test can see whether an empty answer leaves it alone. For example,
        // two empty fields answer "" and keep "before".
        m_steps.Password = QStringLiteral("before");
        EXPECT_EQ(await<QString>([&](auto done) { m_steps.setPassword(done); }),
                  QLatin1String(c.answer))
            << c.fields;
        EXPECT_EQ(m_steps.GetPassword(), QLatin1String(c.kept)) << c.fields;
    }
}

TEST_F(StepsManagerTest, AddressFromTheLastPage)
{
    m_server.route(
        QStringLiteral("/done.html"),
        HttpReply::text(
            signupPage({}, "<p>Your new address is <b>ada@zorva.co.uk</b><br>To read your mail"
                           "</p>"),
            "text/html"));
    ASSERT_TRUE(load(QStringLiteral("/done.html")));
    // A markup tag and a line break around the address still yield the bare address.
    EXPECT_EQ(await<QString>([&](auto done) { m_steps.setEmaill(done); }),
              QStringLiteral("ada@zorva.co.uk"));
    EXPECT_EQ(m_steps.getEmail(), QStringLiteral("ada@zorva.co.uk"));
    // A page without an address leaves the captured one.
    ASSERT_TRUE(load(QStringLiteral("/none.html")));
    EXPECT_EQ(await<QString>([&](auto done) { m_steps.setEmaill(done); }), QString());
    EXPECT_EQ(m_steps.getEmail(), QStringLiteral("ada@zorva.co.uk"));
    // getEmail drops a trailing line break from the stored value.
    m_steps.email = QStringLiteral("ada@zorva.co.uk\r\n");
    EXPECT_EQ(m_steps.getEmail(), QStringLiteral("ada@zorva.co.uk"));
}

TEST_F(StepsManagerTest, ErrorPagesByTheirLocation)
{
    const struct
    {
        const char* path;
        bool error;
    } cases[] = {{"/services/signup/forbidden.jsp", true},
                 {"/services/signup/FORBIDDEN.JSP?address=x", true},
                 {"/services/signup/a%20Mail.jsp", true},
                 {"/services/signup/mail.jsp", false},
                 {"/services/signup/step.jsp", false}};
    // Matching ignores letter case, and a query string doesn't stop a match.
    for (const auto& c : cases) {
        ASSERT_TRUE(load(QLatin1String(c.path)));
        EXPECT_EQ(m_steps.isPageError(), c.error) << c.path;
    }
}

TEST_F(StepsManagerTest, EachTypeStartsItsSignupWithTheNoCacheHeaders)
{
    const struct
    {
        qint16 type;
        const char* request;
    } cases[] = {
        {1, "secure.mail|/services/signup/"
            "freestep1.jsp|TYPE=ZORVAINSIDE&TARGETCODE=zi_dwnldcom_english"},
        {2, "secure.premiummail|/services/signup/"
            "premiumstep1.jsp|p=1&TYPE=ZORVAINSIDE&TARGETCODE=zi_dwnldcom_english"},
        {3, "secure.premiummail|/services/signup/"
            "premiumstep1.jsp|p=2&TYPE=ZORVAINSIDE&TARGETCODE=zi_dwnldcom_english"},
        {4, "secure.premiummail|/services/signup/"
            "premiumstep1.jsp|p=3&TYPE=ZORVAINSIDE&TARGETCODE=zi_dwnldcom_english"},
    };
    for (const auto& c : cases) {
        // goRegistration navigates, so it is waited on like a page load.
        ASSERT_TRUE(navigateAndWait([&] { m_steps.goRegistration(c.type); }));
        EXPECT_EQ(m_steps.getTypeRegistration(), c.type);
        ASSERT_FALSE(m_server.requests().isEmpty());
        const HttpExchange request = m_server.requests().last();
        const QString host = QString::fromLatin1(request.header("Host"));
        // The host's part before ".localhost" is joined with the path and query. Types 2 to 4
        // share one start page and differ only in p, which is the type minus one.
        EXPECT_EQ(host.section(QLatin1String(".localhost"), 0, 0) + u'|' + request.path + u'|' +
                      request.query,
                  QLatin1String(c.request));
        // The exact header values are part of each request.
        EXPECT_EQ(request.header("Pragma"), "No-Cache");
        EXPECT_EQ(request.header("Cache-control"), "no-cache, must revalidate");
    }
    // French free sign-ups have a host of their own.
    m_language.language = QStringLiteral("french");
    EXPECT_TRUE(m_steps.registrationUrl(1).startsWith(
        QStringLiteral("http://secure.localhost:%1/services/signup/freestep1.jsp")
            .arg(m_server.port())));
}

TEST_F(StepsManagerTest, AnUnknownTypeStartsNothing)
{
    ASSERT_TRUE(load(QStringLiteral("/none.html")));
    const int before = m_server.requestCount();
    int navigations = 0;
    // Counts every navigation the browser begins from here on.
    const auto connection =
        QObject::connect(s_browser, &WebBrowser::beforeNavigate, [&navigations] { ++navigations; });
    for (qint16 type : {0, 5, -1})
        m_steps.goRegistration(type);
    // A load of the page itself, after the calls, is the first navigation the browser sees.
    ASSERT_TRUE(load(QStringLiteral("/none.html")));
    QObject::disconnect(connection);
    // The single navigation is the final load, so none of the three calls navigated.
    EXPECT_EQ(navigations, 1);
    // None of the server's requests since the count was taken went to a sign-up path.
    for (const HttpExchange& request : m_server.requests().mid(before))
        EXPECT_FALSE(request.path.startsWith(QLatin1String("/services/")))
            << qPrintable(request.path);
    // An unknown type has no sign-up URL.
    EXPECT_EQ(m_steps.registrationUrl(5), QString());
}

} // namespace
} // namespace zrv::test
