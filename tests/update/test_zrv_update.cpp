// zrv-update run as a separate program on a machine of the test's own, without a display.

#include "InstalledUpdateEngine.h"

#include <QRegularExpression>

using namespace zrv;

namespace {

// The add-in sits in the zorvaDlls section and the dictionary in the languageFile section.
const QString AddIn = QStringLiteral("zrv_outlook.dll");
const QString Dictionary = QStringLiteral("outlookIntegration.xml");

// Each test gets its own machine and its own release server, so no state carries over between
// tests.
class ZrvUpdateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_server.putFile(AddIn, "add-in 1");
        m_server.putFile(Dictionary, "<dictionary/>");
        m_server.publish(release(QStringLiteral("12"), QStringLiteral("2.1.0.4")));
    }

    // Each file entry gives a section, a file name, a version and a description. Downloads point
    // at the server's files URL.
    QByteArray release(const QString& number, const QString& addInVersion) const
    {
        return test::releaseDescriptor(
            number,
            {{QStringLiteral("zorvaDlls"), AddIn, addInVersion, QStringLiteral("Mail add-in")},
             {QStringLiteral("languageFile"), Dictionary, QStringLiteral("7"),
              QStringLiteral("Dictionary")}},
            m_server.filesUrl());
    }

    // The path is the host location of a file in the installation folder of the test machine.
    std::filesystem::path installed(const QString& name)
    {
        return m_machine.machine().mapPath(test::AppPath + name);
    }

    // Runs the tool on the test machine, given by --machine, with no display.
    test::ProgramResult run(const QStringList& arguments)
    {
        return test::runOnMachine("zrv-update", m_machine, arguments);
    }

    // command LOCATION FREE english, then the extra operands.
    test::ProgramResult command(const QString& name, const QStringList& extra = {})
    {
        // The fixed operands follow the command name, and any extra operands come after them.
        return run(QStringList{name, m_server.location(), QStringLiteral("FREE"),
                               QStringLiteral("english")} +
                   extra);
    }

    test::TestMachine m_machine;
    test::ReleaseServer m_server;
};

} // namespace

TEST_F(ZrvUpdateTest, SetupThenCheckThenUpdateOneChangedFile)
{
    // The engine must be installed on the machine first. Without it, commands fail with "Class not
    // registered", as a later test shows.
    ASSERT_NO_FATAL_FAILURE(test::installUpdateEngine(m_machine.machine()));
    const test::ProgramResult setup = command(QStringLiteral("setup"));
    ASSERT_EQ(setup.exitCode, 0) << setup.errText().toStdString();
    // Setup writes nothing to standard output; its progress bar goes to standard error and ends
    // full at 1/1.
    EXPECT_EQ(setup.outText(), QString());
    EXPECT_TRUE(setup.errText().contains(QStringLiteral("[####################] 1/1\n")))
        << setup.errText().toStdString();
    EXPECT_EQ(test::readFile(installed(AddIn)), "add-in 1");
    EXPECT_EQ(test::readFile(installed(Dictionary)), "<dictionary/>");

    // The local copy as the setup program writes it.
    test::writeFile(installed(QStringLiteral("oi_setup.xml")),
                    release(QStringLiteral("12"), QStringLiteral("2.1.0.4")));
    // With the local copy equal to the published release, neither check command prints anything.
    EXPECT_EQ(command(QStringLiteral("check")).outText(), QString());
    EXPECT_EQ(command(QStringLiteral("check-update")).outText(), QString());

    // Release 13 changes only the add-in's content and version.
    m_server.putFile(AddIn, "add-in 2");
    m_server.publish(release(QStringLiteral("13"), QStringLiteral("2.1.0.5")));
    struct Case
    {
        QString command;
        QStringList extra;
        QString out;
    };
    // check prints the release description and type, and check-update lists changed files by
    // description with CRLF endings. check-section limits the listing to one section, so
    // languageFile prints nothing because the dictionary stays at version 7. msg-check prints
    // nothing before the update.
    const Case checks[] = {
        {QStringLiteral("check"), {}, QStringLiteral("New address book [Major Release]\n")},
        {QStringLiteral("msg-check"), {}, QString()},
        {QStringLiteral("check-update"), {}, QStringLiteral("Mail add-in\r\n")},
        {QStringLiteral("check-section"),
         {QStringLiteral("zorvaDlls")},
         QStringLiteral("Mail add-in\r\n")},
        {QStringLiteral("check-section"), {QStringLiteral("languageFile")}, QString()},
    };
    for (const Case& c : checks) {
        const test::ProgramResult result = command(c.command, c.extra);
        EXPECT_EQ(result.exitCode, 0) << c.command.toStdString() << result.errText().toStdString();
        EXPECT_EQ(result.outText(), c.out) << c.command.toStdString();
    }

    const test::ProgramResult update = command(QStringLiteral("update"));
    ASSERT_EQ(update.exitCode, 0) << update.errText().toStdString();
    EXPECT_EQ(test::readFile(installed(AddIn)), "add-in 2");
    // The dictionary is downloaded only once, by setup, because update fetches only the changed
    // add-in.
    EXPECT_EQ(m_server.fileRequests(Dictionary), 1); // by setup only
    // After the update, check is silent and msg-check reports the release. msg-check uses its own
    // spacing and word order, which differ from those of check.
    EXPECT_EQ(command(QStringLiteral("check")).outText(), QString());
    EXPECT_EQ(command(QStringLiteral("msg-check")).outText(),
              QStringLiteral("New address book[Release Major]\n"));
}

TEST_F(ZrvUpdateTest, SetupNamesEachFileThatFailedAndALaterUpdateInstallsThem)
{
    ASSERT_NO_FATAL_FAILURE(test::installUpdateEngine(m_machine.machine()));
    // The 135000-byte body is cut after 67500 bytes, so the add-in download breaks halfway.
    test::HttpReply cut =
        test::HttpReply::text(QByteArray(135000, 'a'), "application/octet-stream");
    cut.cutAfter = 67500;
    m_server.breakFile(AddIn, cut);
    // The dictionary request gets status 500.
    m_server.breakFile(Dictionary, test::HttpReply::text("oops", "text/plain", 500));
    // The local copy as the setup program writes it before setup runs.
    test::writeFile(installed(QStringLiteral("oi_setup.xml")),
                    release(QStringLiteral("12"), QStringLiteral("2.1.0.4")));

    const test::ProgramResult setup = command(QStringLiteral("setup"));
    // Setup exits with 1 and names each failed file on its own indented line. The add-in's reason
    // is not checked, while the dictionary's shows the status.
    EXPECT_EQ(setup.exitCode, 1);
    EXPECT_TRUE(setup.errText().contains(QStringLiteral("\n  zrv_outlook.dll: ")))
        << setup.errText().toStdString();
    EXPECT_TRUE(setup.errText().contains(QStringLiteral("\n  outlookIntegration.xml: status 500")))
        << setup.errText().toStdString();

    // After the server is healed, both files are still pending because neither was installed.
    m_server.healFiles();
    EXPECT_EQ(command(QStringLiteral("check-update")).out,
              QStringLiteral("Mail add-in\r\nDictionary\r\n"));
    const test::ProgramResult update = command(QStringLiteral("update"));
    EXPECT_EQ(update.exitCode, 0) << update.errText().toStdString();
    EXPECT_EQ(test::readFile(installed(AddIn)), "add-in 1");
    EXPECT_EQ(test::readFile(installed(Dictionary)), "<dictionary/>");
    // Nothing remains to update.
    EXPECT_EQ(command(QStringLiteral("check-update")).out, QString());
}

TEST_F(ZrvUpdateTest, ProgressOfALongSectionStaysShortInALog)
{
    ASSERT_NO_FATAL_FAILURE(test::installUpdateEngine(m_machine.machine()));
    QList<test::ReleaseFile> files;
    // Forty one-byte files in a single section make the progress bar advance in many small steps.
    for (int i = 0; i < 40; ++i) {
        files.append({QStringLiteral("zorvaDlls"), QStringLiteral("f%1.dll").arg(i),
                      QStringLiteral("1"), QString()});
        m_server.putFile(files.last().name, "f");
    }
    m_server.publish(test::releaseDescriptor(QStringLiteral("12"), files, m_server.filesUrl()));
    const test::ProgramResult setup = command(QStringLiteral("setup"));
    ASSERT_EQ(setup.exitCode, 0) << setup.errText().toStdString();
    // One line when the bar starts and one each time it grows by a cell.
    const QStringList lines =
        setup.errText().split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^\\[")));
    // There is one starting line plus one line for each of the 20 cells. With 40 files, each cell
    // stands for 2 files, so the first growth comes at 2/40.
    ASSERT_EQ(lines.size(), 21) << setup.errText().toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("[....................] 0/40"));
    EXPECT_EQ(lines.at(1), QStringLiteral("[#...................] 2/40"));
    EXPECT_EQ(lines.last(), QStringLiteral("[####################] 40/40"));
}

TEST_F(ZrvUpdateTest, ViewCommandsPrintTheWindowWithoutADisplay)
{
    ASSERT_NO_FATAL_FAILURE(test::installUpdateEngine(m_machine.machine()));
    test::writeFile(installed(QStringLiteral("oi_setup.xml")),
                    release(QStringLiteral("12"), QStringLiteral("2.1.0.4")));
    // The window's captions print as "Label :value" lines, one per field.
    const QString captions =
        QStringLiteral("Version :12\nAuthor :author@zorva.test\nDate :03/09/2004\nTime :10:00\n"
                       "Type :update\nDescription :New address book\nLanguage :english\n");

    // view-last with HTTP lists the published release. Each file gets a tab-separated line with
    // its name, version, description and files URL.
    const test::ProgramResult last =
        run({QStringLiteral("view-last"), QStringLiteral("HTTP"), m_server.location(),
             QStringLiteral("FREE"), QStringLiteral("english")});
    ASSERT_EQ(last.exitCode, 0) << last.errText().toStdString();
    EXPECT_EQ(last.outText(),
              captions + QStringLiteral("zrv_outlook.dll\t2.1.0.4\tMail add-in\t%1\n"
                                        "outlookIntegration.xml\t7\tDictionary\t%1\n")
                             .arg(m_server.filesUrl()));
    // Viewing installs nothing.
    EXPECT_FALSE(std::filesystem::exists(installed(AddIn))); // nothing installed

    // Nothing changed: the window shows the release and no file.
    const test::ProgramResult view = command(QStringLiteral("view"));
    ASSERT_EQ(view.exitCode, 0) << view.errText().toStdString();
    // The local copy matches the published release, so the window lists no files after the
    // captions.
    EXPECT_EQ(view.outText(), captions);
}

TEST_F(ZrvUpdateTest, AViewWhoseNewFileFailsPrintsTheWindowAndThenNamesTheFile)
{
    ASSERT_NO_FATAL_FAILURE(test::installUpdateEngine(m_machine.machine()));
    // Installed: release 12 with the add-in only. Published: 13 with a changed add-in and
    // a new dictionary, which the server fails to deliver.
    test::writeFile(
        installed(QStringLiteral("oi_setup.xml")),
        test::releaseDescriptor(QStringLiteral("12"),
                                {{QStringLiteral("zorvaDlls"), AddIn, QStringLiteral("2.1.0.4"),
                                  QStringLiteral("Mail add-in")}},
                                m_server.filesUrl()));
    // Release 13 changes the add-in and adds the dictionary, whose download fails.
    m_server.publish(release(QStringLiteral("13"), QStringLiteral("2.1.0.5")));
    m_server.breakFile(Dictionary, test::HttpReply::text("oops", "text/plain", 500));

    const test::ProgramResult view = command(QStringLiteral("view"));
    // The command exits with 1, yet the window still prints, showing release 13 and the changed
    // add-in. The failed file is named at the end of standard error.
    EXPECT_EQ(view.exitCode, 1);
    EXPECT_TRUE(view.outText().startsWith(QStringLiteral("Version :13\n")))
        << view.outText().toStdString();
    EXPECT_TRUE(view.outText().contains(QStringLiteral("zrv_outlook.dll\t2.1.0.5\tMail add-in")))
        << view.outText().toStdString();
    EXPECT_TRUE(view.errText().endsWith(QStringLiteral("\n  outlookIntegration.xml: status 500\n")))
        << view.errText().toStdString();
}

TEST_F(ZrvUpdateTest, FailingCallPrintsItsNumberAndDescription)
{
    // Before the engine is installed, the call fails with exit code 1, and standard error ends
    // with the hexadecimal error number and its text.
    const test::ProgramResult unregistered = command(QStringLiteral("check"));
    EXPECT_EQ(unregistered.exitCode, 1);
    EXPECT_TRUE(unregistered.errText().endsWith(
        QStringLiteral("zrv-update: error 0x80040154: Class not registered\n")))
        << unregistered.errText().toStdString();

    ASSERT_NO_FATAL_FAILURE(test::installUpdateEngine(m_machine.machine()));
    // A fresh engine holds no remote descriptor to list from.
    const test::ProgramResult noDescriptor =
        run({QStringLiteral("view-last"), QStringLiteral("LOCAL"), m_server.location(),
             QStringLiteral("FREE"), QStringLiteral("english")});
    // On a fresh engine, view-last with LOCAL fails with error 91 and its description.
    EXPECT_EQ(noDescriptor.exitCode, 1);
    EXPECT_TRUE(noDescriptor.errText().endsWith(
        QStringLiteral("zrv-update: error 91: Object variable or With block variable not set\n")))
        << noDescriptor.errText().toStdString();
}

TEST_F(ZrvUpdateTest, BadLinesShowTheUsage)
{
    // The cases are no arguments at all, check with two operands instead of three, and
    // check-section and view-last each one operand short. They also cover install with three
    // operands and a leading --verbose option.
    const QStringList badLines[] = {
        {},
        {QStringLiteral("check"), QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("check-section"), QStringLiteral("a"), QStringLiteral("b"),
         QStringLiteral("c")},
        {QStringLiteral("view-last"), QStringLiteral("a"), QStringLiteral("b"),
         QStringLiteral("c")},
        {QStringLiteral("install"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
        {QStringLiteral("--verbose"), QStringLiteral("check")},
    };
    for (const QStringList& line : badLines) {
        const test::ProgramResult result = run(line);
        // Each bad line exits with 2 and shows the usage on standard error.
        EXPECT_EQ(result.exitCode, 2) << line.join(' ').toStdString();
        EXPECT_TRUE(result.errText().contains(QStringLiteral("usage:")))
            << line.join(' ').toStdString();
    }
}
