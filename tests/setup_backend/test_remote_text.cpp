// The setup server's text and the dictionary location, against the reference service
// answering normally, with injected faults, and a port where nothing answers.

#include "ServiceProfile.h"
#include "ShownMessages.h"
#include "TestDictionary.h"
#include "config/RemoteText.h"
#include "config/SetupDescriptor.h"
#include "net/HttpRequest.h"
#include "service/ServiceProcess.h"
#include "support/MessageBoxIds.h"
#include "support/RefusingPort.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

using namespace zrv;
using setup::StepEnd;

namespace {

// Prefixed to every recorded message id, as in "FrmSelectLanguage.languageFailure".
const QString Page = QStringLiteral("FrmSelectLanguage");
const QString Descriptor = QStringLiteral("/app/zorvainside/oi_setup.xml");
// Longer than any test runs: the request's time-out must end the wait.
constexpr int HeldMs = 300000;

// Arguments for the fault-injecting service, each a --fault flag then path:action. Each status
// path answers with its own code, the held path delays its answer by HeldMs, and the real
// descriptor path is cut short.
QStringList faultArguments()
{
    QStringList arguments;
    for (const char* status : {"201", "207", "401", "404", "500"})
        arguments << QStringLiteral("--fault")
                  << QStringLiteral("/status/%1/oi_setup.xml:status=%1").arg(QLatin1String(status));
    arguments << QStringLiteral("--fault")
              << QStringLiteral("/held/oi_setup.xml:delay=%1").arg(HeldMs);
    arguments << QStringLiteral("--fault") << Descriptor + QStringLiteral(":cut");
    return arguments;
}

// The endpoint a row is sent to: the normal service, the fault-injecting one, or a port that
// refuses connections.
enum class Server { Healthy, Faulty, Refusing };

// One expected outcome per answer, checked twice: once through fetchText and once through
// getLanguageFileLocation.
struct Row
{
    const char* name;
    Server server;
    const char* path;
    // fetchText, with a dictionary loaded
    bool text;
    // Set only when the transfer did not finish (held past the limit, cut short, refused); HTTP
    // statuses and non-XML content leave it false.
    bool failed;
    const char* statusMessage; // its dictionary key; none when null
    // getLanguageFileLocation, with none loaded (the language page's case)
    bool location;
    // Whether the caller may go on or must end the program.
    StepEnd end;
    const char* locationMessage;
};

// Statuses 201 and 207 give no text and no message from fetchText, yet the lookup reports the
// descriptor as not loaded and goes on. 401, 404 and 500 show a status message and, like the
// transfer failures, end the program. A non-XML file is fetched as text but is not a descriptor.
const Row Rows[] = {
    {"descriptor", Server::Healthy, "/app/zorvainside/oi_setup.xml", true, false, nullptr, true,
     StepEnd::GoOn, nullptr},
    {"not XML", Server::Healthy, "/app/zorvainside/files/Zrv_SysTray.exe", true, false, nullptr,
     false, StepEnd::GoOn, "descriptorNotLoaded"},
    {"201", Server::Faulty, "/status/201/oi_setup.xml", false, false, nullptr, false, StepEnd::GoOn,
     "descriptorNotLoaded"},
    {"207", Server::Faulty, "/status/207/oi_setup.xml", false, false, nullptr, false, StepEnd::GoOn,
     "descriptorNotLoaded"},
    {"401", Server::Faulty, "/status/401/oi_setup.xml", false, false, "msgBoxServerNotFound", false,
     StepEnd::EndProgram, "languageFailure"},
    {"404", Server::Faulty, "/status/404/oi_setup.xml", false, false, "msgBoxFileNotFound", false,
     StepEnd::EndProgram, "languageFailure"},
    // A server failure with no dictionary to word it is told in the install's language.
    {"500", Server::Faulty, "/status/500/oi_setup.xml", false, false, "msgBoxAccountNotFound",
     false, StepEnd::EndProgram, "serverFailure"},
    {"held beyond the time-out", Server::Faulty, "/held/oi_setup.xml", false, true, nullptr, false,
     StepEnd::EndProgram, "languageFailure"},
    {"cut short", Server::Faulty, "/app/zorvainside/oi_setup.xml", false, true, nullptr, false,
     StepEnd::EndProgram, "languageFailure"},
    {"unreachable", Server::Refusing, "/app/zorvainside/oi_setup.xml", false, true, nullptr, false,
     StepEnd::EndProgram, "languageFailure"},
};

class RemoteTextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_healthy.running()) << m_healthy.errorOutput().constData();
        ASSERT_TRUE(m_faulty.running()) << m_faulty.errorOutput().constData();
        m_healthy.trustOn(m_machine.machine());
        m_faulty.trustOn(m_machine.machine());
        // Timeouts are process-wide; saving them here lets TearDown restore them after limitFor
        // changes them for one row.
        m_defaultTimeouts = HttpRequest::timeouts();
    }
    void TearDown() override { HttpRequest::setTimeouts(m_defaultTimeouts); }

    QString urlOf(const Row& row) const
    {
        const QString host = ServiceProfile::defaults().setupHost();
        // All three endpoints take the same host from the default profile; only the endpoint
        // chosen by the row differs.
        const QString base = row.server == Server::Healthy  ? m_healthy.url(host)
                             : row.server == Server::Faulty ? m_faulty.url(host)
                                                            : m_refusing.url(host);
        return base + QLatin1String(row.path);
    }
    // A held answer sends nothing: a short stall limit ends the wait for it.
    void limitFor(const Row& row)
    {
        HttpTimeouts timeouts = m_defaultTimeouts;
        // Only the held row gets the two-second stall limit. Every other row is reset to the
        // defaults saved in SetUp, so a limit never carries into the next row.
        if (QLatin1String(row.name) == QLatin1String("held beyond the time-out"))
            timeouts.stall = std::chrono::seconds(2);
        HttpRequest::setTimeouts(timeouts);
    }
    QString englishDictionary() const
    {
        // The location the healthy descriptor's english FREE entry should yield.
        return m_healthy.url(ServiceProfile::defaults().setupHost()) +
               QStringLiteral("/app/zorvainside/lang/english/FREE/");
    }

    test::TestMachine m_machine;
    test::ServiceProcess m_healthy;
    test::ServiceProcess m_faulty{faultArguments()};
    test::RefusingPort m_refusing;
    HttpTimeouts m_defaultTimeouts;
};

} // namespace

TEST_F(RemoteTextTest, EachAnswerGivesItsTextOrMessageOrEnd)
{
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        limitFor(row);
        {
            // The dictionary lives only for this block, so fetchText's status messages are worded
            // through it; the second block has none, as on the language page.
            const test::LoadedDictionary dictionary;
            MessageBoxRecorder recorder;
            const setup::FetchedText fetched =
                test::shown(setup::fetchText(urlOf(row), dictionary.words, Page));
            EXPECT_EQ(!fetched.text.isEmpty(), row.text);
            EXPECT_EQ(fetched.failed, row.failed);
            if (row.statusMessage) {
                const QString key = QLatin1String(row.statusMessage);
                ASSERT_EQ(recorder.messages().size(), 1);
                const RecordedMessage& message = recorder.messages().first();
                // The id joins page and key, and the loaded dictionary yields each key's text in
                // brackets, including the title.
                EXPECT_EQ(message.id, Page + u'.' + key);
                EXPECT_EQ(message.text, u'[' + key + u']');
                EXPECT_EQ(message.title, QStringLiteral("[SysTrayAppTitle]"));
                EXPECT_EQ(message.style, MsgBox::OkOnly);
            } else {
                EXPECT_EQ(test::messageIds(recorder), QStringList());
            }
        }
        {
            MessageBoxRecorder recorder;
            // Without a dictionary only the ids are compared. Failures that end the program show
            // languageFailure, except the 500 row, which shows serverFailure.
            const setup::LanguageFileLocation found = test::shown(setup::getLanguageFileLocation(
                urlOf(row), test::languageNamed(QStringLiteral("english")), QStringLiteral("FREE"),
                Page));
            EXPECT_EQ(found.location, row.location ? englishDictionary() : QString());
            EXPECT_EQ(found.end, row.end);
            const QStringList expected =
                row.locationMessage ? QStringList{Page + u'.' + QLatin1String(row.locationMessage)}
                                    : QStringList();
            EXPECT_EQ(test::messageIds(recorder), expected);
        }
    }
}

TEST_F(RemoteTextTest, FatalAndDescriptorMessagesReadAsTabled)
{
    // Two lookups with no dictionary, a non-XML answer then a refused port, must show the fixed
    // English texts and title that the table holds.
    const QString healthy = m_healthy.url(ServiceProfile::defaults().setupHost());
    MessageBoxRecorder recorder;
    test::shown(setup::getLanguageFileLocation(
        healthy + QStringLiteral("/app/zorvainside/files/Zrv_SysTray.exe"),
        test::languageNamed(QStringLiteral("english")), QStringLiteral("FREE"), Page));
    test::shown(setup::getLanguageFileLocation(
        m_refusing.url(ServiceProfile::defaults().setupHost()) + Descriptor,
        test::languageNamed(QStringLiteral("english")), QStringLiteral("FREE"), Page));
    ASSERT_EQ(recorder.messages().size(), 2);
    EXPECT_EQ(recorder.messages()[0].text, QStringLiteral("Failed to load descriptor file."));
    EXPECT_EQ(recorder.messages()[0].style, MsgBox::OkOnly);
    EXPECT_EQ(recorder.messages()[1].text, QStringLiteral("language failure"));
    EXPECT_EQ(recorder.messages()[1].title, QStringLiteral("Zorva Inside"));
    EXPECT_EQ(recorder.messages()[1].style, MsgBox::OkOnly);
}

TEST_F(RemoteTextTest, EveryLanguageAndTypeHasItsDictionaryAndOthersEndTheProgram)
{
    const QString url = m_healthy.url(ServiceProfile::defaults().setupHost()) + Descriptor;
    // Each language the profile lists must have a dictionary for both release types, at a location
    // ending in /lang/<language>/<type>/, with no message shown.
    for (const QString& language : ServiceProfile::languages())
        for (const QString& type : {QStringLiteral("FREE"), QStringLiteral("PREMIUM")}) {
            MessageBoxRecorder recorder;
            const setup::LanguageFileLocation found = test::shown(
                setup::getLanguageFileLocation(url, test::languageNamed(language), type, Page));
            EXPECT_EQ(found.end, StepEnd::GoOn);
            EXPECT_TRUE(found.location.endsWith(QStringLiteral("/lang/%1/%2/").arg(language, type)))
                << qPrintable(found.location);
            EXPECT_TRUE(recorder.messages().isEmpty());
        }
    // The release type matches exactly.
    for (const auto& [language, type] :
         {std::pair{"english", "Free"}, std::pair{"klingon", "FREE"}}) {
        MessageBoxRecorder recorder;
        // A type differing only in case, or a language the descriptor lacks, gives no location and
        // ends the program with languageFailure.
        const setup::LanguageFileLocation found = test::shown(setup::getLanguageFileLocation(
            url, test::languageNamed(QLatin1String(language)), QLatin1String(type), Page));
        EXPECT_EQ(found.end, StepEnd::EndProgram) << language << type;
        EXPECT_EQ(found.location, QString());
        EXPECT_EQ(test::messageIds(recorder),
                  QStringList{Page + QStringLiteral(".languageFailure")});
    }
}
