/*
 * Runs the zrv-lang command-line tool on a test machine where the engine is installed and
 * registered, and checks its stdout, stderr and exit code. The dictionary comes either from a
 * folder named by --folder, which SetUp fills at C:\dict, or from a local HTTP server named by
 * --http. Exit code 0 means every answer came through, 1 means a call or the dictionary load
 * failed, and 2 means a malformed command line. Message boxes raised by the engine appear on
 * stderr as "message:" lines.
 */
#include "InstalledEngine.h"
#include "machine/MachineProfile.h"
#include "support/LocalHttpServer.h"

#include <QFile>

using namespace zrv;

namespace {

// This is the engine client's dictionary without btonNext. bad is the key whose text fails with
// error 13.
const char Dictionary[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<Dictionnary><setting><languages><french/><english/></languages></setting>"
    "<outlookIntegration><appname>Zorva Caf\xe9</appname>"
    "<lblWelcome>a&amp;lt;br&amp;gt;b</lblWelcome><bad>&amp;#abc;</bad>"
    "</outlookIntegration></Dictionnary>";

class ZrvLangTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Machine& machine = m_machine.machine();
        const std::filesystem::path folder = machine.mapPath(QStringLiteral("C:\\")) / "dict";
        std::filesystem::create_directories(folder);
        QFile file(QString::fromStdString((folder / "outlookIntegration.xml").string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Dictionary);
    }

    // Runs the tool on the test machine, given by --machine, with no display.
    test::ProgramResult run(const QStringList& arguments)
    {
        return test::runOnMachine("zrv-lang", m_machine, arguments);
    }

    test::TestMachine m_machine;
};

} // namespace

TEST_F(ZrvLangTest, AnswersFromAFolderThroughTheRegisteredEngine)
{
    test::installEngine(m_machine.machine());
    const QStringList folder{QStringLiteral("--folder"), QStringLiteral("C:\\dict\\")};
    struct Case
    {
        QStringList arguments;
        QByteArray out;
    };
    // word prints one line per key, with an empty line for a missing key. id needs no source,
    // matches any case and prints an empty line for an unknown identifier.
    const Case cases[] = {
        {folder + QStringList{QStringLiteral("word"), QStringLiteral("APPNAME"),
                              QStringLiteral("lblWelcome"), QStringLiteral("missing")},
         "Zorva Caf\xc3\xa9\na\r\nb\n\n"},
        {folder + QStringList{QStringLiteral("languages")}, "french\nenglish\n"},
        {{QStringLiteral("id"), QStringLiteral("40C")}, "french\n"},
        {{QStringLiteral("id"), QStringLiteral("042b")}, "\n"},
    };
    for (const Case& c : cases) {
        const test::ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 0) << result.errText().toStdString();
        EXPECT_EQ(result.out, c.out) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.errText(), QString());
    }

    // 2055 written in hexadecimal is 0x0807, which localDefaultLanguage maps to GERMAN. The
    // expected output therefore holds when the profile value is read as a decimal number.
    m_machine.machine().profile().setValue(QString::fromLatin1(MachineProfile::LanguageId),
                                           QStringLiteral("2055"));
    EXPECT_EQ(run({QStringLiteral("default-language")}).out, QByteArray("GERMAN\n"));
}

TEST_F(ZrvLangTest, AnswersOverHttp)
{
    test::installEngine(m_machine.machine());
    test::LocalHttpServer server;
    server.route(QStringLiteral("/lang/outlookIntegration.xml"),
                 test::HttpReply::text(Dictionary, "text/xml"));
    const test::ProgramResult result =
        run({QStringLiteral("--http"), server.url(QStringLiteral("lang/")), QStringLiteral("word"),
             QStringLiteral("appname")});
    EXPECT_EQ(result.exitCode, 0) << result.errText().toStdString();
    EXPECT_EQ(result.out, QByteArray("Zorva Caf\xc3\xa9\n"));
}

TEST_F(ZrvLangTest, FailingCallPrintsItsNumberAndDescription)
{
    test::installEngine(m_machine.machine());
    test::LocalHttpServer server;
    // The server has no routes, so the fetch fails. Two engine message lines come before the
    // tool's error line, and only the start of stderr is compared.
    const test::ProgramResult missing =
        run({QStringLiteral("--http"), server.url(QStringLiteral("lang/")),
             QStringLiteral("languages")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(
        missing.errText().startsWith(QStringLiteral("message: Zorva Integration: page introuvable\n"
                                                    "message: zrv_language: Probleme de connexion\n"
                                                    "zrv-lang: error 0x800C0008: ")))
        << missing.errText().toStdString();
}

TEST_F(ZrvLangTest, AWordThatFailsNamesItsKeyAndTheOthersAreAnswered)
{
    test::installEngine(m_machine.machine());
    const test::ProgramResult result =
        run({QStringLiteral("--folder"), QStringLiteral("C:\\dict\\"), QStringLiteral("word"),
             QStringLiteral("appname"), QStringLiteral("bad"), QStringLiteral("lblWelcome")});
    // One failing key sets exit code 1, but the other keys are still printed in order, with an
    // empty line where the failing key would be.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, QByteArray("Zorva Caf\xc3\xa9\n\na\r\nb\n")); // one line a key
    EXPECT_EQ(result.errText(),
              QStringLiteral("zrv-lang: error 13: Type mismatch in the text of \"bad\"\n"));
}

TEST_F(ZrvLangTest, ADictionaryThatDoesNotLoadFailsWithTheEnginesMessage)
{
    test::installEngine(m_machine.machine());
    test::LocalHttpServer server;
    server.route(QStringLiteral("/broken/outlookIntegration.xml"),
                 test::HttpReply::text("<Dictionnary><outlookIntegration>", "text/xml"));
    // A missing folder and a truncated XML file both fail to load. Only the folder case appends
    // the path to the engine's message.
    const struct
    {
        QStringList source;
        QString message;
    } cases[] = {
        {{QStringLiteral("--folder"), QStringLiteral("C:\\nowhere\\")},
         QStringLiteral(
             "message: zrv_language: Failed to load language file. >-< C:\\nowhere\\\n")},
        {{QStringLiteral("--http"), server.url(QStringLiteral("broken/"))},
         QStringLiteral("message: zrv_language: Failed to load language file.\n")},
    };
    for (const auto& c : cases) {
        const test::ProgramResult result =
            run(c.source + QStringList{QStringLiteral("word"), QStringLiteral("appname")});
        EXPECT_EQ(result.exitCode, 1) << c.source.join(' ').toStdString();
        // Nothing reaches stdout when the dictionary fails to load.
        EXPECT_EQ(result.out, QByteArray());
        EXPECT_EQ(result.errText(),
                  c.message + QStringLiteral("zrv-lang: the dictionary did not load\n"));
    }
}

TEST_F(ZrvLangTest, WithoutRegistrationOrWithABadLineItFails)
{
    // Without installEngine the class is unregistered, which is a failing call with exit code 1,
    // not a usage error.
    const test::ProgramResult unregistered = run({QStringLiteral("default-language")});
    EXPECT_EQ(unregistered.exitCode, 1);
    EXPECT_EQ(unregistered.errText(),
              QStringLiteral("zrv-lang: error 0x80040154: Class not registered\n"));

    // Each line is rejected with exit code 2: word without a source or without keys, id with a
    // source or without a value, both sources at once, an unknown command, and no arguments.
    const QStringList badLines[] = {
        {QStringLiteral("word"), QStringLiteral("appname")},
        {QStringLiteral("--folder"), QStringLiteral("C:\\dict\\"), QStringLiteral("id"),
         QStringLiteral("409")},
        {QStringLiteral("--folder"), QStringLiteral("C:\\dict\\"), QStringLiteral("word")},
        {QStringLiteral("--http"), QStringLiteral("x"), QStringLiteral("--folder"),
         QStringLiteral("y"), QStringLiteral("languages")},
        {QStringLiteral("id")},
        {QStringLiteral("translate")},
        {},
    };
    for (const QStringList& line : badLines) {
        const test::ProgramResult result = run(line);
        EXPECT_EQ(result.exitCode, 2) << line.join(' ').toStdString();
        EXPECT_TRUE(result.errText().contains(QStringLiteral("usage:")))
            << line.join(' ').toStdString();
    }
}
