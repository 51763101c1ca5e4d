/*
 * Drives the signup wizard of a running service through curl, the way a browser would. Browser
 * fetches pages and posts forms to step.jsp, reading only the Location of each redirect, while the
 * helpers read hidden wizard fields and the address a page shows. One ServiceProcess serves the
 * whole suite, so accounts made by one test remain for the next. The flows test walks every free,
 * paid and trial signup from its first page to its last and then checks the new account with a
 * WebDAV PROPFIND. The other tests cover wrong entries, refused requests and the offers page.
 */
#include "ServiceProcess.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zrv::test;

namespace {

struct Page
{
    QString location; // where the last redirect led
    QByteArray body;
};

class Browser
{
public:
    // The base URL for the host is taken once from the service; every path is appended to it.
    Browser(const ServiceProcess& service, const QString& host)
        : m_service(service), m_base(service.url(host))
    {
    }

    // Returns curl's standard output, which here is the body of the answer.
    QByteArray get(const QString& pathAndQuery) const
    {
        return m_service.curl({m_base + pathAndQuery}).out;
    }

    // Posts a form the way a browser does and returns where the answer sends it.
    QString post(const QList<QPair<QString, QString>>& fields) const
    {
        // "-D -" writes the response headers to standard output and "-o /dev/null" drops the body,
        // so out holds only headers; --data-urlencode encodes each field on its own and makes curl
        // send a POST.
        QStringList arguments = {"-D", "-", "-o", "/dev/null"};
        for (const auto& [name, value] : fields)
            arguments << "--data-urlencode" << name + "=" + value;
        const QByteArray headers =
            m_service.curl(arguments << m_base + "/services/signup/step.jsp").out;
        // Header lines end in CR LF and the multiline $ matches before the LF, so the pattern must
        // take the \r; with no Location header the capture is empty.
        static const QRegularExpression location("^Location: (\\S+)\r$",
                                                 QRegularExpression::MultilineOption);
        return location.match(QString::fromLatin1(headers)).captured(1);
    }

private:
    const ServiceProcess& m_service;
    QString m_base;
};

// The pattern needs the attributes in exactly this order, with id equal to name; an absent field
// gives "<missing>", which fails a comparison with any expected value, an empty one included.
QString hidden(const QByteArray& page, const QString& name)
{
    const QRegularExpression field("<input type=\"hidden\" name=\"" + name + "\" id=\"" + name +
                                   "\" value=\"([^\"]*)\">");
    const QRegularExpressionMatch match = field.match(QString::fromUtf8(page));
    return match.hasMatch() ? match.captured(1) : QStringLiteral("<missing>");
}

// What the setup program takes for the new address: the body's text split at
// blanks, the first word after the first one that holds "@".
QString addressWord(const QByteArray& page)
{
    // The head is removed first, with dots matching newlines so it may span lines. Each <br>
    // becomes CR LF before tags are stripped, so splitting at spaces can keep a line break inside
    // a word. An address followed by "<br>To" yields "address\r\nTo", because trimmed() touches
    // only the ends. The scan starts at index 1, so word 0 is never returned.
    QString text = QString::fromUtf8(page);
    text.remove(
        QRegularExpression("<head>.*</head>", QRegularExpression::DotMatchesEverythingOption));
    text.replace("<br>", "\r\n");
    text.remove(QRegularExpression("<[^>]*>"));
    const QStringList words = text.split(' ');
    for (qsizetype i = 1; i < words.size(); ++i)
        if (words[i].contains('@'))
            return words[i].trimmed();
    return {};
}

// Every wizard page carries these hidden fields with four steps in all; only the back button
// changes with the step, and the apostrophes in submitCode arrive escaped as &#39;.
void expectWizardFields(const QByteArray& page, const QString& step, bool back)
{
    EXPECT_EQ(hidden(page, "currentStep"), step);
    EXPECT_EQ(hidden(page, "totalSteps"), "4");
    EXPECT_EQ(hidden(page, "scrollbar"), "no");
    EXPECT_EQ(hidden(page, "ButtonBack"), back ? "true" : "false") << step.toStdString();
    EXPECT_EQ(hidden(page, "ButtonNext"), "true");
    EXPECT_EQ(hidden(page, "submitCode"), "document.forms[&#39;signup&#39;].submit();");
}

struct Flow
{
    // host and start give the first page; domain is the domain of the new address; steps is the
    // order the redirects must follow; webDavHost and tokenEnd serve the account check that comes
    // last.
    const char* host;
    const char* start;
    const char* domain;
    QStringList steps;
    const char* webDavHost;
    const char* tokenEnd;
};

// Gives the fields for the step about to be posted. Step 2 gets the names and step 3 of a paid
// flow the newsletter choice. Step 3.1 gets the card details, except in a trial, which posts none.
// Every other step, that is step 3 of a free flow and 3.2 of a paid one, gets the two matching
// passwords and the terms; the PROPFIND at the end uses that password.
QList<QPair<QString, QString>> fieldsOf(const QString& step, bool trial, bool paid)
{
    if (step == "2")
        return {{"firstname", "Zoë"}, {"lastname", "O'Neil"}};
    if (step == "3" && paid)
        return {{"newsletter", "yes"}};
    if (step == "3.1")
        return trial ? QList<QPair<QString, QString>>{}
                     : QList<QPair<QString, QString>>{{"cardholder", "Zoe O'Neil"},
                                                      {"cardnumber", "4111 1111 1111 1111"}};
    return {{"password", "new pass 123"}, {"password1", "new pass 123"}, {"terms", "yes"}};
}

class Signup : public ::testing::Test
{
protected:
    // One service for all tests of the suite, made before the first and deleted after the last;
    // SetUp stops each test at once if it is not running.
    static void SetUpTestSuite() { s_service = new ServiceProcess; }
    static void TearDownTestSuite()
    {
        delete s_service;
        s_service = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_service->running()); }
    const ServiceProcess& service() const { return *s_service; }

    static ServiceProcess* s_service;
};
ServiceProcess* Signup::s_service = nullptr;

} // namespace

TEST_F(Signup, EveryFlowCreatesAnAccountThatPassesTheCheck)
{
    // Paid flows walk these six steps and free flows four; that count alone decides paid below.
    const QStringList paidSteps = {"1", "2", "3", "3.1", "3.2", "4"};
    const Flow flows[] = {
        {"secure.mail.zorva.co.uk.localhost",
         "/services/signup/freestep1.jsp?TYPE=ZORVAINSIDE&TARGETCODE=zi_dwnldcom_english",
         "zorva.co.uk",
         {"1", "2", "3", "4"},
         "webdav.zorva.co.uk.localhost",
         "_uk_0"},
        {"secure.quilmail.fr.localhost",
         "/services/signup/freestep1.jsp?TYPE=ZORVAINSIDE&TARGETCODE=zi_dwnldcom_french",
         "quilmail.fr",
         {"1", "2", "3", "4"},
         "webdav.quilmail.fr.localhost",
         "_fr_0"},
        {"secure.premiummail.zorva.co.uk.localhost",
         "/services/signup/premiumstep1.jsp?p=1&TYPE=ZORVAINSIDE&TARGETCODE=zi_dwnldcom_english",
         "zorvamax.co.uk", paidSteps, "webdav.premiummail.zorva.co.uk.localhost", "_uk_1"},
        {"secure.premiummail.zorva.de.localhost",
         "/services/signup/premiumstep1.jsp?p=2&TYPE=ZORVAINSIDE&TARGETCODE=zi_dwnldcom_german",
         "zorvamax.de", paidSteps, "webdav.premiummail.zorva.de.localhost", "_de_2"},
        {"secure.premiummail.fjorn.se.localhost",
         "/services/signup/premiumstep1.jsp?p=3&TYPE=ZORVAINSIDE&TARGETCODE=zi_dwnldcom_swedish",
         "fjornmax.se", paidSteps, "webdav.premiummail.fjorn.se.localhost", "_se_1"},
    };
    for (const Flow& flow : flows) {
        SCOPED_TRACE(flow.host);
        const Browser browser(service(), flow.host);
        const bool paid = flow.steps.size() > 4;
        // The trial is the paid flow whose start page carries p=3, and it posts no card details.
        const bool trial = QString(flow.start).contains("p=3");
        // The address carries the step count, so a paid flow signs up "signup.6@" and a free one
        // "signup.4@", each at its own domain.
        const QString address =
            QStringLiteral("signup.%1@%2").arg(flow.steps.size()).arg(flow.domain);

        QByteArray page = browser.get(flow.start);
        expectWizardFields(page, "1", true);
        // The single-digit type from the first page is sent back unchanged.
        const QString type =
            QRegularExpression("name=\"type\" value=\"(\\d)\"").match(page).captured(1);
        // Step 1 posts only the login, the part before "@"; the pages of steps 2 and 4 must then
        // show it with the flow's domain.
        QString next = browser.post({{"step", "1"},
                                     {"type", type},
                                     {"TARGETCODE", "zi_dwnldcom_x"},
                                     {"login", address.section('@', 0, 0)}});
        // Step 1 is already posted, so the loop starts at index 1, and each redirect must name the
        // next step of the list.
        for (qsizetype i = 1; i < flow.steps.size(); ++i) {
            const QString step = flow.steps[i];
            ASSERT_TRUE(next.endsWith("&step=" + step)) << next.toStdString();
            page = browser.get(next);
            // Every page but the final step 4 offers a back button.
            expectWizardFields(page, step, step != "4");
            if (step == "2" || step == "4") {
                EXPECT_EQ(addressWord(page), address + "\r\nTo") << step.toStdString();
            }
            // Only the step that asks for the password shows both password fields: 3.2 in paid
            // flows, 3 in free ones.
            const bool passwordPage = step == (paid ? "3.2" : "3");
            EXPECT_EQ(page.contains("name=\"password\"") && page.contains("name=\"password1\""),
                      passwordPage);
            // Step 4 is the last page and is not posted.
            if (step == "4")
                break;
            // The session id travels in the redirect URL and is posted back with each step.
            const QString sid = QRegularExpression("sid=([0-9a-f]+)").match(next).captured(1);
            next = browser.post(QList<QPair<QString, QString>>{{"sid", sid}, {"step", step}} +
                                fieldsOf(step, trial, paid));
        }
        // The new account is checked with its address and the password that was posted, on the
        // flow's WebDAV host and in the folder named by the login; 207 means it passed.
        const ProgramResult check = service().curl(
            {"-X", "PROPFIND", "--anyauth", "-u", address + ":new pass 123", "-D", "-", "-o",
             "/dev/null", service().url(flow.webDavHost) + "/" + address.section('@', 0, 0)});
        EXPECT_TRUE(check.out.contains("HTTP/1.1 207")) << check.out.constData();
        // The cookie is cut from "WEBDAV_ID_" to the first ";", and its value must end with the
        // flow's ending, such as "_de_2".
        const QByteArray cookie = check.out.mid(check.out.indexOf("WEBDAV_ID_"));
        EXPECT_TRUE(cookie.left(cookie.indexOf(';')).endsWith(flow.tokenEnd)) << cookie.constData();
    }
}

TEST_F(Signup, MistakesKeepTheVisitorOnTheStepWithAReason)
{
    const Browser browser(service(), "secure.premiummail.zorva.it.localhost");
    // The step 1 page of offer p=1 on this host already shows the domain the address will get.
    EXPECT_TRUE(browser.get("/services/signup/premiumstep1.jsp?p=1").contains("@zorvamax.it"));

    // An address already taken leads to the error page, which the setup program leaves at once.
    EXPECT_EQ(browser.post({{"step", "1"}, {"type", "2"}, {"login", "luca"}}),
              "/services/signup/forbidden.jsp?address=luca%40zorvamax.it");
    // The forbidden page shows the address with "@" decoded from the %40 in its query.
    EXPECT_TRUE(browser.get("/services/signup/forbidden.jsp?address=luca%40zorvamax.it")
                    .contains("luca@zorvamax.it"));

    // A fresh login opens the session whose id every mistake below reuses.
    const QString second = browser.post({{"step", "1"}, {"type", "2"}, {"login", "Mistake.Maker"}});
    ASSERT_TRUE(second.endsWith("&step=2")) << second.toStdString();
    const QString sid = QRegularExpression("sid=([0-9a-f]+)").match(second).captured(1);
    // A later step is not shown before the earlier ones are done.
    EXPECT_TRUE(service()
                    .curl({"-D", "-", "-o", "/dev/null",
                           service().url("secure.premiummail.zorva.it.localhost") +
                               "/services/signup/step.jsp?sid=" + sid + "&step=3.2"})
                    .out.contains("&step=2\r"));

    // The entries are posted in order on one session. Each one with a reason is wrong and must
    // keep the visitor on its step. Each one without a reason is correct and moves the session on,
    // so that the next step's mistakes can be tried; step 3 is posted with no fields.
    const struct
    {
        const char* step;
        QList<QPair<QString, QString>> fields;
        const char* reason;
    } mistakes[] = {
        {"2", {{"firstname", "Ann@"}, {"lastname", "X"}}, "first and last name"},
        {"2", {{"firstname", "Ann"}, {"lastname", "Lee"}}, nullptr},
        {"3", {}, nullptr},
        {"3.1", {{"cardholder", "Ann Lee"}, {"cardnumber", "4111 1111 1111 1112"}}, "card number"},
        {"3.1", {{"cardholder", "Ann Lee"}, {"cardnumber", "4111111111111111"}}, nullptr},
        {"3.2", {{"password", "short"}, {"password1", "short"}, {"terms", "yes"}}, "6 to 35"},
        {"3.2",
         {{"password", "long enough"}, {"password1", "long enougH"}, {"terms", "yes"}},
         "differ"},
        {"3.2", {{"password", "long enough"}, {"password1", "long enough"}}, "terms"},
    };
    for (const auto& mistake : mistakes) {
        const QString next = browser.post(
            QList<QPair<QString, QString>>{{"sid", sid}, {"step", mistake.step}} + mistake.fields);
        // A correct entry is checked only through the mistakes after it.
        if (!mistake.reason)
            continue;
        ASSERT_TRUE(next.endsWith(QString("&step=") + mistake.step)) << next.toStdString();
        const QByteArray page = browser.get(next);
        EXPECT_TRUE(page.contains("class=\"error\"") && page.contains(mistake.reason))
            << mistake.reason;
        // Loading the same URL again must show no error, so a reason is shown once.
        EXPECT_FALSE(browser.get(next).contains("class=\"error\"")) << "a reason is shown once";
    }
    // The last entry leaves out the terms, so the signup never finishes, and the account list must
    // not hold the lower-cased login.
    EXPECT_EQ(run(ServiceProcess::program(), {"account", "list", "--data", service().dataDir()})
                  .out.contains("mistake.maker"),
              false);

    // An unknown session id and an unknown offer number give 404, and DELETE on step.jsp gives
    // 405.
    EXPECT_EQ(service().status({service().url("secure.premiummail.zorva.it.localhost") +
                                "/services/signup/step.jsp?sid=0123&step=2"}),
              404);
    EXPECT_EQ(service().status({service().url("secure.premiummail.zorva.it.localhost") +
                                "/services/signup/premiumstep1.jsp?p=7"}),
              404);
    EXPECT_EQ(service().status({"-X", "DELETE",
                                service().url("secure.premiummail.zorva.it.localhost") +
                                    "/services/signup/step.jsp"}),
              405);
}

TEST_F(Signup, TheOfferComparisonLinksToTheTermsOfTheBrandsOffers)
{
    const Browser browser(service(), "secure.premiummail.fjorn.se.localhost");
    const QByteArray offers = browser.get("/services/content/packs.jsp?TYPE=ZORVAINSIDE");
    // browser.get appends the link to the base URL, so this works only while the href is a path.
    const QString link = QRegularExpression("<a id=\"terms\" href=\"([^\"]+)\">")
                             .match(QString::fromUtf8(offers))
                             .captured(1);
    ASSERT_FALSE(link.isEmpty()) << offers.constData();
    const QByteArray terms = browser.get(link);
    EXPECT_TRUE(terms.contains("<h1>Terms of the offers</h1>")) << terms.constData();
    // The terms page must speak of this brand's offers, the host being that brand's premium host.
    EXPECT_TRUE(terms.contains("every Fjorn Mail offer"));
    EXPECT_TRUE(terms.contains("<p id=\"termsText\">"));
}
