/*
 * Checks how LanguageEngine fetches its dictionary over HTTP from a local server. The fixture
 * routes the dictionary path to a prepared reply, points the engine at the server's lang/ URL and
 * records every message box the engine shows. The tests cover both encodings, joining the URL with
 * the file name, status codes other than 200, locations that cannot be reached and bodies that are
 * not a dictionary. initFails turns a thrown ComError into true.
 */
#include "LanguageEngine.h"
#include "com/ComError.h"
#include "support/LocalHttpServer.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

using namespace zrv;
using test::HttpReply;
using test::LocalHttpServer;

namespace {

// %1 takes the encoding name. The lblWelcome text holds an escaped entity that the XML parser and
// then the engine's decoding turn into é. The language list contains "français", so it only reads
// back right if the encoding is honoured.
const QString Dictionary =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n"
                   "<Dictionnary><setting><languages><français/><english/></languages></setting>"
                   "<outlookIntegration><appname>Zorva Inside</appname><lblWelcome>Bienvenue à "
                   "bord&amp;amp;eacute;</lblWelcome>"
                   "</outlookIntegration></Dictionnary>");

const QString ConnectionProblem = QStringLiteral("Probleme de connexion");
const QString LoadFailure = QStringLiteral("Failed to load language file.");

class DictionaryDownloadTest : public testing::Test
{
protected:
    void SetUp() override { m_machine.machine(); }

    void serve(const HttpReply& reply)
    {
        m_server.route(QStringLiteral("/lang/outlookIntegration.xml"), reply);
    }
    // Ends with a slash, because the engine appends the file name without a separator.
    QString location() const { return m_server.url(QStringLiteral("lang/")); }

    // The texts of the boxes shown so far, titles of the status boxes included.
    QStringList shown() const
    {
        // A box titled zrv_language contributes only its text. Any other box becomes "title:
        // text", for example "Zorva Integration: page introuvable".
        QStringList texts;
        for (const RecordedMessage& message : m_messages.messages())
            texts.append(message.title == QLatin1String("zrv_language")
                             ? message.text
                             : message.title + QStringLiteral(": ") + message.text);
        return texts;
    }

    // Only a ComError counts as failure; any other exception passes through to the test.
    bool initFails()
    {
        try {
            m_engine.initLanguageFromHTTP(location());
        } catch (const ComError&) {
            return true;
        }
        return false;
    }

    test::TestMachine m_machine;
    MessageBoxRecorder m_messages;
    LocalHttpServer m_server;
    LanguageEngine m_engine;
};

} // namespace

TEST_F(DictionaryDownloadTest, LoadsTheDictionaryOfTheLocationInEveryEncoding)
{
    // The same text is encoded once as UTF-8 and once as Latin-1 and served as text/xml with no
    // charset.
    const std::pair<const char*, QByteArray> replies[] = {
        {"UTF-8", Dictionary.arg(QStringLiteral("UTF-8")).toUtf8()},
        {"ISO-8859-1", Dictionary.arg(QStringLiteral("ISO-8859-1")).toLatin1()},
    };
    for (const auto& [encoding, body] : replies) {
        // Only the document's own declaration tells the encoding.
        serve(HttpReply::text(body, "text/xml"));
        EXPECT_FALSE(initFails()) << encoding;
        EXPECT_EQ(m_engine.getWord(QStringLiteral("APPNAME")), QStringLiteral("Zorva Inside"));
        EXPECT_EQ(m_engine.getWord(QStringLiteral("lblWelcome")),
                  QStringLiteral("Bienvenue à bordé"))
            << encoding;
        EXPECT_EQ(m_engine.getlstLanguages(),
                  QStringList({QStringLiteral("français"), QStringLiteral("english")}));
    }
    // These checks look at the request made by the last round of the loop.
    EXPECT_EQ(m_server.requests().last().path, QStringLiteral("/lang/outlookIntegration.xml"));
    EXPECT_EQ(m_server.requests().last().method, QByteArray("GET"));
    EXPECT_TRUE(shown().isEmpty());
    // Loading over HTTP leaves the current language empty.
    EXPECT_EQ(m_engine.getCurrentLanguage(), QString()); // only a load from disk sets it
}

TEST_F(DictionaryDownloadTest, JoinsTheFileNameWithoutASeparator)
{
    // Neither the route nor the URL has a slash between "lang" and the file name, so this route is
    // found only if the engine joins them directly.
    m_server.route(QStringLiteral("/langoutlookIntegration.xml"),
                   HttpReply::text(Dictionary.arg(QStringLiteral("UTF-8")).toUtf8(), "text/xml"));
    EXPECT_EQ(m_engine.getLanguageFileFromHTTP(m_server.url(QStringLiteral("lang"))),
              Dictionary.arg(QStringLiteral("UTF-8")));
}

TEST_F(DictionaryDownloadTest, StatusOtherThan200ShowsItsMessageAndFails)
{
    const QString title = QStringLiteral("Zorva Integration: ");
    // 401 and 404 each show their own message, while 500 and 403 share one. The other 2xx codes,
    // 201 and 207, show only the connection problem. Whenever a status message appears, it comes
    // before the connection problem.
    const std::pair<int, QStringList> cases[] = {
        {401, {title + QStringLiteral("mauvaise indentification"), ConnectionProblem}},
        {404, {title + QStringLiteral("page introuvable"), ConnectionProblem}},
        {500, {title + QStringLiteral("Serveur en maintenance"), ConnectionProblem}},
        {403, {title + QStringLiteral("Serveur en maintenance"), ConnectionProblem}},
        {201, {ConnectionProblem}},
        {207, {ConnectionProblem}},
    };
    for (const auto& [status, expected] : cases) {
        // Loading from a missing folder puts the engine in a known state with "english" as its
        // current language. Clearing the recorder then drops the message that the missing folder
        // produced.
        m_engine.initLanguageFromHD(QStringLiteral("C:\\nowhere\\"));
        m_messages.clear();
        serve(
            HttpReply::text(Dictionary.arg(QStringLiteral("UTF-8")).toUtf8(), "text/xml", status));
        EXPECT_TRUE(initFails()) << status;
        EXPECT_EQ(shown(), expected) << status;
        for (const RecordedMessage& message : m_messages.messages())
            EXPECT_EQ(message.style, MsgBox::OkOnly);
        // The new, empty document replaced the old one.
        EXPECT_EQ(m_engine.getWord(QStringLiteral("appname")), QString()) << status;
        // The list is empty rather than absent, because an empty document is present.
        EXPECT_EQ(m_engine.getlstLanguages(), QStringList()) << status;
        EXPECT_EQ(m_engine.getCurrentLanguage(), QStringLiteral("english"));
    }
}

TEST_F(DictionaryDownloadTest, RequestThatCannotBeMadeShowsOnlyTheConnectionProblem)
{
    // The server is destroyed when the lambda returns, so its URL points at a port that nothing
    // listens on.
    const QString unreachable = [] {
        LocalHttpServer gone;
        return gone.url(QStringLiteral("lang/"));
    }();
    // Three kinds of failure: a closed port, text that is not a URL, and a host under the reserved
    // .invalid domain, which never resolves.
    const QString locations[] = {unreachable, QStringLiteral("not a url/"),
                                 QStringLiteral("http://no-such-host.invalid/")};
    for (const QString& where : locations) {
        m_messages.clear();
        EXPECT_THROW(m_engine.initLanguageFromHTTP(where), ComError) << where.toStdString();
        EXPECT_EQ(shown(), QStringList(ConnectionProblem)) << where.toStdString();
        EXPECT_EQ(m_engine.getWord(QStringLiteral("appname")), QString());
    }
}

TEST_F(DictionaryDownloadTest, BodyThatIsNoDictionaryShowsOnlyTheLoadFailure)
{
    // An empty body and an HTML proxy page. Both requests succeed, so nothing is thrown, but the
    // text cannot be loaded as a dictionary.
    const QByteArray bodies[] = {"", "<html><body>Proxy error<br></body></html>"};
    for (const QByteArray& body : bodies) {
        m_messages.clear();
        serve(HttpReply::text(body, "text/html"));
        EXPECT_FALSE(initFails());
        EXPECT_EQ(shown(), QStringList(LoadFailure));
        EXPECT_EQ(m_engine.getWord(QStringLiteral("appname")), QString());
        EXPECT_EQ(m_engine.getlstLanguages(), QStringList());
    }
}
