// The WebDAV account check: against the reference service with its demo accounts, and
// against a local server for the request it sends and the answers it does not expect.

#include "ServiceProfile.h"
#include "TestDictionary.h"
#include "config/Account.h"
#include "config/AccountCheck.h"
#include "service/ServiceProcess.h"
#include "support/LocalHttpServer.h"
#include "support/MessageBoxIds.h"
#include "support/RefusingPort.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace zrv;

namespace {

// The id the recorder reports for the account-not-found message; the tests expect exactly this one
// id for a wrong password, an unknown address and any answer the check does not accept.
const QString AccountNotFound = QStringLiteral("Frmsignup.msgBoxAccountNotFound");

// The account as the e-mail page keeps it: a proven check fills it in, and the page
// shows the check's messages.
setup::Account checked;

// Shows every message of the result through msgBox, in order, so that a MessageBoxRecorder sees
// them whether or not the check was proven. Only a proven result copies country and paying option
// into checked, so a failed check leaves whatever markState put there.
bool check(const QString& address, const QString& password, const QString& url,
           const setup::WizardLanguage& words)
{
    const setup::AccountCheckResult result = setup::checkAccount(address, password, url, words);
    for (const setup::Message& message : result.messages)
        msgBox(message.text, message.style, message.title, message.id);
    if (result.proven) {
        checked.country = result.country;
        checked.payingOption = result.payingOption;
    }
    return result.proven;
}

// Marks the account so that a check that must not touch it shows when it did.
void markState()
{
    // No expected result in these tests gives the country "unset" or the paying option -7, so
    // finding them after a check proves it left the account alone.
    checked.country = QStringLiteral("unset");
    checked.payingOption = -7;
}

class ReferenceAccountCheck : public testing::Test
{
protected:
    // The ASSERT stops the test if the service process is not running and reports its error
    // output. trustOn then runs before any check reaches the service.
    void SetUp() override
    {
        ASSERT_TRUE(m_service.running()) << m_service.errorOutput().constData();
        m_service.trustOn(m_machine.machine());
    }

    QString webDav() const
    {
        return m_service.url(QStringLiteral("webdav.") +
                             ServiceProfile::defaults().mailDomain(QStringLiteral("english"))) +
               u'/';
    }

    // Members are built in this order and destroyed in reverse, so the machine outlives the
    // service and the dictionary.
    test::TestMachine m_machine;
    test::ServiceProcess m_service;
    test::LoadedDictionary m_dictionary;
};

// The server's traces, on the debug channel, while the test runs.
class DebugChannelCapture
{
public:
    // Turns the debug channel on through ZRV_DEBUG and then captures stderr, so the server's
    // traces land in the capture.
    DebugChannelCapture()
    {
        ::setenv("ZRV_DEBUG", "1", 1);
        testing::internal::CaptureStderr();
    }
    ~DebugChannelCapture() { finish(); }
    // The capture is read and the variable removed only once; m_done makes later calls, including
    // the destructor's, return the stored text.
    std::string finish()
    {
        if (!m_done) {
            m_text = testing::internal::GetCapturedStderr();
            ::unsetenv("ZRV_DEBUG");
            m_done = true;
        }
        return m_text;
    }

private:
    bool m_done = false;
    std::string m_text;
};

} // namespace

// Each account gets fresh marks and its own recorder, so a pass must come from that account's
// check: proven, with its country and paying option, and with no message shown.
TEST_F(ReferenceAccountCheck, EveryDemoAccountGivesItsCountryAndPayingOption)
{
    // The README's demo accounts: plain and Base64 tokens, every country.
    struct Account
    {
        const char* address;
        const char* password;
        const char* country;
        qint16 payingOption;
    };
    // The paying options here are 0, 1 and 2, and the country is compared as plain text,
    // "quilmail" included.
    const Account accounts[] = {
        {"anna@zorva.co.uk", "anna-free-2004", "uk", 0},
        {"ben@zorvamax.co.uk", "ben-max-2004", "uk", 1},
        {"clara@zorva.de", "clara-frei-2004", "de", 0},
        {"dieter@zorvamax.de", "dieter-max-2004", "de", 2},
        {"elise@quilmail.fr", "elise-libre-2004", "quilmail", 0},
        {"fabien@quilmailmax.fr", "fabien-max-2004", "quilmail", 1},
        {"greta@fjorn.se", "greta-fri-2004", "se", 0},
        {"hugo@fjornmax.se", "hugo-max-2004", "se", 1},
        {"ines@zorva.nl", "ines-gratis-2004", "nl", 0},
        {"luca@zorvamax.it", "luca-max-2004", "it", 2},
        {"marta@zorva.es", "marta-gratis-2004", "es", 0},
        {"noah@zorva.at", "noah-frei-2004", "at", 0},
    };
    for (const Account& account : accounts) {
        SCOPED_TRACE(account.address);
        markState();
        MessageBoxRecorder recorder;
        ASSERT_TRUE(check(QLatin1String(account.address), QLatin1String(account.password), webDav(),
                          m_dictionary.words));
        EXPECT_EQ(checked.country, QLatin1String(account.country));
        EXPECT_EQ(checked.payingOption, account.payingOption);
        EXPECT_TRUE(recorder.messages().isEmpty());
    }
}

// A wrong password, an unknown address and an empty password must each give one OkOnly message
// whose text comes from the dictionary. The account must keep its marks.
TEST_F(ReferenceAccountCheck, AWrongPasswordOrUnknownAddressIsOneMessageAndChangesNothing)
{
    const std::pair<const char*, const char*> cases[] = {
        {"clara@zorva.de", "clara-frei-2005"},
        {"nobody@zorva.de", "clara-frei-2004"},
        {"clara@zorva.de", ""},
    };
    for (const auto& [address, password] : cases) {
        SCOPED_TRACE(address);
        markState();
        MessageBoxRecorder recorder;
        EXPECT_FALSE(
            check(QLatin1String(address), QLatin1String(password), webDav(), m_dictionary.words));
        EXPECT_EQ(test::messageIds(recorder), QStringList{AccountNotFound});
        // LoadedDictionary maps each key to itself in brackets, so this text shows that the
        // message was looked up in the language engine.
        EXPECT_EQ(recorder.messages().first().text, QStringLiteral("[msgBoxAccountNotFound]"));
        EXPECT_EQ(recorder.messages().first().title, QStringLiteral("Zorva Inside"));
        EXPECT_EQ(recorder.messages().first().style, MsgBox::OkOnly);
        EXPECT_EQ(checked.country, QStringLiteral("unset"));
        EXPECT_EQ(checked.payingOption, -7);
    }
}

// Checks with a good and a wrong password must leave a trace that names PROPFIND, which proves the
// channel was on. Neither password may appear in the trace, plainly or in Basic form.
TEST_F(ReferenceAccountCheck, NoPasswordReachesTheDebugChannel)
{
    const QString good = QStringLiteral("dieter-max-2004");
    const QString wrong = QStringLiteral("dieter-wrong-2004");
    DebugChannelCapture capture;
    {
        MessageBoxRecorder recorder;
        EXPECT_TRUE(
            check(QStringLiteral("dieter@zorvamax.de"), good, webDav(), m_dictionary.words));
        EXPECT_FALSE(
            check(QStringLiteral("dieter@zorvamax.de"), wrong, webDav(), m_dictionary.words));
    }
    const std::string trace = capture.finish();
    EXPECT_NE(trace.find("PROPFIND"), std::string::npos) << "the channel was not on:\n" << trace;
    for (const QString& password : {good, wrong}) {
        EXPECT_EQ(trace.find(password.toStdString()), std::string::npos) << trace;
        // The Base64 of "address:password", the form a Basic Authorization header carries.
        const QByteArray basic =
            (QStringLiteral("dieter@zorvamax.de:") + password).toUtf8().toBase64();
        EXPECT_EQ(trace.find(basic.toStdString()), std::string::npos) << trace;
    }
}

namespace {

class LocalAccountCheck : public testing::Test
{
protected:
    test::TestMachine m_machine;
    test::LocalHttpServer m_server;
    test::LoadedDictionary m_dictionary;
};

} // namespace

// The route answers 401 with a Basic challenge when no Authorization header is sent, and 207 with
// a cookie otherwise. The cookie value x_de_1 yields country "de" and paying option 1.
TEST_F(LocalAccountCheck, SendsThePropfindWithItsHeadersAndAnswersOnlyTheChallenge)
{
    m_server.route(QStringLiteral("/jo"), [](const test::HttpExchange& request) {
        if (request.header("Authorization").isEmpty())
            return test::HttpReply::text("", "text/plain", 401)
                .addHeader("WWW-Authenticate", "Basic realm=\"zorva\"");
        return test::HttpReply::text("<multistatus/>", "text/xml", 207)
            .addHeader("Set-Cookie", "WEBDAV_ID_jo=x_de_1; Path=/jo");
    });
    markState();
    ASSERT_TRUE(check(QStringLiteral("jo@zorva.de"), QStringLiteral("secret"), m_server.baseUrl(),
                      m_dictionary.words));
    EXPECT_EQ(checked.country, QStringLiteral("de"));
    EXPECT_EQ(checked.payingOption, 1);

    const QList<test::HttpExchange> requests = m_server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].header("Authorization").isEmpty());
    EXPECT_EQ(requests[1].header("Authorization"),
              "Basic " + QByteArray("jo@zorva.de:secret").toBase64());
    for (const test::HttpExchange& request : requests) {
        EXPECT_EQ(request.method, "PROPFIND");
        EXPECT_EQ(request.path, QStringLiteral("/jo"));
        EXPECT_TRUE(request.body.isEmpty());
        // Only these four headers are kept, with names in lower case and in the order sent. Each
        // request must carry them, including its own Set-Cookie of WEBDAV_ID_jo=EMPTY.
        QList<std::pair<QByteArray, QByteArray>> ours;
        for (const auto& [name, value] : request.headers)
            if (QList<QByteArray>{"content-type", "depth", "user-agent", "set-cookie"}.contains(
                    name.toLower()))
                ours.append({name.toLower(), value});
        const QList<std::pair<QByteArray, QByteArray>> expected = {
            {"content-type", "text/xml"},
            {"depth", "0"},
            {"user-agent", "Zorva-Addin Authentification"},
            {"set-cookie", "WEBDAV_ID_jo=EMPTY"},
        };
        EXPECT_EQ(ours, expected);
    }
}

// The request path is /Ben, but the server's cookie is named for "ben". The value is Base64 of
// s_uk_1, which gives uk and 1. The request still sends its cookie under the name as typed,
// WEBDAV_ID_Ben.
TEST_F(LocalAccountCheck, ACapitalisedAddressFindsItsLowerCaseCookie)
{
    // Base64: read under a name it does not match, the token would give garbage.
    m_server.route(QStringLiteral("/Ben"),
                   test::HttpReply::text("<multistatus/>", "text/xml", 207)
                       .addHeader("Set-Cookie", "WEBDAV_ID_ben=" + QByteArray("s_uk_1").toBase64() +
                                                    "; Path=/ben; HttpOnly"));
    markState();
    MessageBoxRecorder recorder;
    ASSERT_TRUE(check(QStringLiteral("Ben@zorvamax.co.uk"), QStringLiteral("pw"),
                      m_server.baseUrl(), m_dictionary.words));
    EXPECT_EQ(checked.country, QStringLiteral("uk"));
    EXPECT_EQ(checked.payingOption, 1);
    EXPECT_EQ(m_server.requests().last().header("Set-Cookie"), "WEBDAV_ID_Ben=EMPTY");
}

// Each local part must reach the server as the literal path, with an empty query. A blank, '?',
// '#', '%' and non-ASCII letters are not read as URL syntax.
TEST_F(LocalAccountCheck, ALocalPartIsOneFolderOfThePath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"jo doe@zorva.de", "/jo doe"},     // a blank
        {"jo?x=1@zorva.de", "/jo?x=1"},     // not a query
        {"jo#x@zorva.de", "/jo#x"},         // not a fragment
        {"50%41off@zorva.de", "/50%41off"}, // not an escape
        {"zoë@zorva.de", "/zoë"},           {"jo+news@zorva.de", "/jo+news"},
    };
    // Every path is answered 404, so each check fails and only its request path is compared.
    m_server.route(QStringLiteral("/*"), test::HttpReply::text("", "text/plain", 404));
    for (const auto& [address, path] : cases) {
        MessageBoxRecorder recorder;
        EXPECT_FALSE(check(QString::fromUtf8(address), QStringLiteral("pw"), m_server.baseUrl(),
                           m_dictionary.words));
        // Stops the test before last() is called on an empty list.
        ASSERT_FALSE(m_server.requests().isEmpty());
        EXPECT_EQ(m_server.requests().last().path, QString::fromUtf8(path)) << address;
        EXPECT_TRUE(m_server.requests().last().query.isEmpty()) << address;
    }
}

// 201 and 404 fail without a message. Every other answer, including a 207 with no cookie, another
// account's cookie or a paying option that is not a number, fails with the account-not-found
// message. The account keeps its marks in every case.
TEST_F(LocalAccountCheck, EachAnswerEndsAsItShould)
{
    struct Case
    {
        const char* name;
        test::HttpReply reply;
        QStringList ids;
    };
    const Case cases[] = {
        {"201", test::HttpReply::text("", "text/plain", 201), {}},
        {"404", test::HttpReply::text("", "text/plain", 404), {}},
        {"401", test::HttpReply::text("", "text/plain", 401), {AccountNotFound}},
        {"500", test::HttpReply::text("", "text/plain", 500), {AccountNotFound}},
        {"200", test::HttpReply::text("", "text/plain", 200), {AccountNotFound}},
        {"207 without a cookie",
         test::HttpReply::text("<multistatus/>", "text/xml", 207),
         {AccountNotFound}},
        {"207 with another account's cookie",
         test::HttpReply::text("<multistatus/>", "text/xml", 207)
             .addHeader("Set-Cookie", "WEBDAV_ID_ann=x_de_1; Path=/"),
         {AccountNotFound}},
        {"207 with a paying option that is no number",
         test::HttpReply::text("<multistatus/>", "text/xml", 207)
             .addHeader("Set-Cookie", "WEBDAV_ID_jo=x_de_yes; Path=/"),
         {AccountNotFound}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.route(QStringLiteral("/jo"), c.reply);
        markState();
        MessageBoxRecorder recorder;
        EXPECT_FALSE(check(QStringLiteral("jo@zorva.de"), QStringLiteral("pw"), m_server.baseUrl(),
                           m_dictionary.words));
        EXPECT_EQ(test::messageIds(recorder), c.ids);
        EXPECT_EQ(checked.country, QStringLiteral("unset"));
    }
}

TEST_F(LocalAccountCheck, NoAnswerIsTheConnectionMessage)
{
    const test::RefusingPort refusing;
    markState();
    MessageBoxRecorder recorder;
    EXPECT_FALSE(check(QStringLiteral("jo@zorva.de"), QStringLiteral("pw"),
                       refusing.url(QStringLiteral("127.0.0.1")) + u'/', m_dictionary.words));
    EXPECT_EQ(test::messageIds(recorder),
              QStringList{QStringLiteral("Frmsignup.connectionFailed")});
    EXPECT_EQ(recorder.messages().first().text, QStringLiteral("[connectionFailed]"));
    EXPECT_EQ(checked.country, QStringLiteral("unset"));
}
