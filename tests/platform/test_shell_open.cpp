// The shell's "open" verb: web addresses to the desktop's URL opener, programs by the
// names the machine's App Paths registers, everything else refused.

#include "machine/Machine.h"
#include "process/Processes.h"
#include "registry/RegistryStore.h"
#include "shell/AppPaths.h"
#include "support/OpenedUrls.h"
#include "support/QtPrinters.h"
#include "support/StandInPrograms.h"
#include "support/TestApplication.h"
#include "support/TestMachine.h"
#include "widgets/ShellOpen.h"

#include <gtest/gtest.h>

using namespace zrv;
using zrv::test::StartedProgram;

namespace {

const QString OutlookExpress = QStringLiteral("C:\\Program Files\\Outlook Express\\msimn.exe");
const QString OfficeOutlook =
    QStringLiteral("C:\\Program Files\\Microsoft Office\\OFFICE11\\OUTLOOK.EXE");

class ShellOpenTest : public ::testing::Test
{
protected:
    ShellOpenTest()
    {
        test::application();
        RegistryStore& registry = m_machine.machine().registry();
        for (const QString& program : {OutlookExpress, OfficeOutlook}) {
            test::placeStandIn(program);
            EXPECT_EQ(registerProgram(registry, program.section(u'\\', -1), program),
                      ERROR_SUCCESS);
        }
    }

    test::TestMachine m_machine;
    // Collects the URLs shellOpen hands to the desktop opener, so each test can check that none
    // went there.
    test::OpenedUrls m_opened;
};

TEST_F(ShellOpenTest, RegisteredProgramsStartByNameWithTheirParametersAndWindowStyle)
{
    // Names match without regard to case and with or without ".exe"; the started program is
    // recorded under its registered file name, with parameters trimmed and quotes removed, and
    // with the window style as a number.
    const struct
    {
        const char* name;
        const char* parameters;
        int windowStyle;
        StartedProgram started;
    } cases[] = {
        {"msimn", " -v", WindowStyle::MaximizedFocus, {"msimn.exe", "-v", "3"}},
        {"MSIMN.EXE", "", WindowStyle::NormalFocus, {"msimn.exe", "", "1"}},
        {"outlook.exe", " -v", WindowStyle::MaximizedFocus, {"OUTLOOK.EXE", "-v", "3"}},
        {"outlook.exe",
         "/select \"outlook:Inbox\"",
         WindowStyle::Hide,
         {"OUTLOOK.EXE", "/select outlook:Inbox", "0"}},
    };
    QList<StartedProgram> expected;
    // expected grows row by row, so each step compares the whole list of programs started so far,
    // in order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(shellOpen(QString::fromLatin1(c.name), QString::fromLatin1(c.parameters),
                              c.windowStyle));
        expected.append(c.started);
        EXPECT_EQ(test::startedPrograms(), expected);
    }
    EXPECT_TRUE(m_opened.urls().isEmpty());
}

TEST_F(ShellOpenTest, WebAddressesGoToTheDesktopsUrlOpener)
{
    // Both schemes are accepted in any letter case; the parameters passed along start nothing.
    const char* addresses[] = {
        "http://secure.mail.zorva.co.uk.localhost:8480/app/zorvainside/help/english.html",
        "HTTPS://zorva.example/help?page=1#top"};
    QList<QUrl> expected;
    for (const char* address : addresses) {
        EXPECT_TRUE(shellOpen(QString::fromLatin1(address), QStringLiteral(" -v"),
                              WindowStyle::MaximizedFocus));
        expected.append(QUrl(QString::fromLatin1(address)));
    }
    EXPECT_EQ(m_opened.urls(), expected);
    EXPECT_TRUE(test::startedPrograms().isEmpty());
}

TEST_F(ShellOpenTest, EverythingElseIsRefusedAndNothingStarts)
{
    // A registered program whose file is gone starts nothing either.
    ASSERT_EQ(registerProgram(m_machine.machine().registry(), QStringLiteral("gone.exe"),
                              QStringLiteral("C:\\Program Files\\gone\\gone.exe")),
              ERROR_SUCCESS);
    // Paths, other schemes, an empty host, a scheme without slashes, an unregistered name, a name
    // with arguments attached and a registered program whose file is absent must all be refused.
    const char* refused[] = {
        "",
        " ",
        "C:\\Program Files\\Outlook Express\\msimn.exe", // a file path, even of a program there
        "%ProgramFiles%\\Outlook Express\\msimn.exe",
        "Outlook Express\\msimn.exe",
        "..\\msimn.exe",
        "/bin/sh",
        "file:///etc/passwd",
        "ftp://zorva.example/help.html",
        "mailto:anna@zorva.example",
        "javascript:alert(1)",
        "http://",
        "http:help.html",
        "notepad.exe", // not registered
        "msimn.exe -v",
        "gone.exe",
    };
    for (const char* file : refused) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(
            shellOpen(QString::fromLatin1(file), QStringLiteral(" -v"), WindowStyle::NormalFocus));
    }
    EXPECT_TRUE(m_opened.urls().isEmpty());
    EXPECT_TRUE(test::startedPrograms().isEmpty());
}

TEST_F(ShellOpenTest, AppPathsGiveTheRegisteredWindowsPathExpanded)
{
    // As Windows has it: text with environment references, in quotes.
    const QString key =
        QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wab.exe");
    RegValue path =
        RegValue::string(QString(), QStringLiteral("\"%ProgramFiles%\\Outlook Express\\wab.exe\""));
    // The type is set to REG_EXPAND_SZ so the environment reference is expanded; the quotes are
    // removed too.
    path.type = REG_EXPAND_SZ;
    ASSERT_EQ(m_machine.machine().registry().createKeyAndSetValue(HKEY_LOCAL_MACHINE, key, path),
              ERROR_SUCCESS);
    EXPECT_EQ(registeredProgram(QStringLiteral("wab")),
              QStringLiteral("C:\\Program Files\\Outlook Express\\wab.exe"));
    EXPECT_EQ(registeredProgram(QStringLiteral("Msimn")), OutlookExpress);
    // A name that contains a path is refused instead of reaching another key.
    EXPECT_EQ(registeredProgram(QStringLiteral("..\\App Paths\\msimn.exe")), QString());
    // Another extension does not match the registered msimn.exe.
    EXPECT_EQ(registeredProgram(QStringLiteral("msimn.dll")), QString());
}

} // namespace
