#include "platform/Machine.h"
#include "platform/RegistryStore.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestMachine.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace zrv;

namespace {

class ZrvMachineTest : public ::testing::Test
{
protected:
    QString root() const { return QString::fromStdString(m_machine.root().string()); }

    // Runs the built tool on the test's machine (--machine unless told otherwise).
    test::ProgramResult run(QStringList arguments, bool withMachineOption = true)
    {
        if (withMachineOption)
            arguments = QStringList{"--machine", root()} + arguments;
        return test::runBuilt("zrv-machine", arguments);
    }

    void ok(const QStringList& arguments)
    {
        const test::ProgramResult result = run(arguments);
        ASSERT_EQ(result.exitCode, 0)
            << arguments.join(' ').toStdString() << ": " << result.errText().toStdString();
        EXPECT_TRUE(result.errText().isEmpty());
    }

    void addSample()
    {
        ok({"init"});
        ok({"reg", "add", "HKCU\\Software\\Zorva", "/v", "Version", "/t", "REG_DWORD", "/d", "43"});
        ok({"reg", "add", "HKCU\\Software\\Zorva", "/v", "Path", "/d", "C:\\Program Files\\Zorva\\"});
        ok({"reg", "add", "HKCU\\Software\\Zorva", "/ve", "/d", "Zorva"});
        ok({"reg", "add", "HKCU\\Software\\Zorva", "/v", "Blob", "/t", "REG_BINARY", "/d", "0a0B"});
        ok({"reg", "add", "HKCU\\Software\\Zorva", "/v", "List", "/t", "REG_MULTI_SZ", "/d", "a\\0b"});
        ok({"reg", "add", "hkcu\\software\\zorva\\Sub", "/v", "Mask", "/t", "REG_DWORD", "/d", "0xFFFFFFFF"});
        ok({"reg", "add", "HKEY_CURRENT_USER\\Software\\Zorva\\Empty"});
    }

    test::TestMachine m_machine;
};

const QString kSampleValues = QStringLiteral("    Version    REG_DWORD    0x2b\n"
                                             "    Path    REG_SZ    C:\\Program Files\\Zorva\\\n"
                                             "    (Default)    REG_SZ    Zorva\n"
                                             "    Blob    REG_BINARY    0A0B\n"
                                             "    List    REG_MULTI_SZ    a\\0b\n");

TEST_F(ZrvMachineTest, QueryPrintsAsTheRegCommandDoes)
{
    addSample();

    test::ProgramResult result = run({"reg", "query", "HKCU\\Software\\Zorva"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.outText(), "\nHKEY_CURRENT_USER\\Software\\Zorva\n" + kSampleValues +
                                    "\n"
                                    "HKEY_CURRENT_USER\\Software\\Zorva\\Empty\n"
                                    "HKEY_CURRENT_USER\\Software\\Zorva\\Sub\n"
                                    "\n");

    result = run({"reg", "query", "hkey_current_user\\Software\\Zorva\\", "/s"});
    EXPECT_EQ(result.outText(), "\nHKEY_CURRENT_USER\\Software\\Zorva\n" + kSampleValues +
                                    "\n"
                                    "HKEY_CURRENT_USER\\Software\\Zorva\\Empty\n"
                                    "\n"
                                    "HKEY_CURRENT_USER\\Software\\Zorva\\Sub\n"
                                    "    Mask    REG_DWORD    0xffffffff\n"
                                    "\n");

    result = run({"reg", "query", "HKCU\\Software\\Zorva", "/v", "version"});
    EXPECT_EQ(result.outText(), "\nHKEY_CURRENT_USER\\Software\\Zorva\n"
                                "    Version    REG_DWORD    0x2b\n\n");
    result = run({"reg", "query", "HKCU\\Software\\Zorva\\Empty", "/ve"});
    EXPECT_EQ(result.outText(), "\nHKEY_CURRENT_USER\\Software\\Zorva\\Empty\n"
                                "    (Default)    REG_SZ    (value not set)\n\n");
    result = run({"reg", "query", "HKCU\\Software", "/v", "Mask", "/s"});
    EXPECT_EQ(result.outText(), "\nHKEY_CURRENT_USER\\Software\\Zorva\\Sub\n"
                                "    Mask    REG_DWORD    0xffffffff\n"
                                "End of search: 1 match(es) found.\n");
}

TEST_F(ZrvMachineTest, FailuresExitWithOneAndOneErrorLine)
{
    addSample();
    const QString notFound =
        "ERROR: The system was unable to find the specified registry key or value.\n";
    struct Case
    {
        QStringList arguments;
        QString error; // empty: any one ERROR line
    };
    const Case cases[] = {
        {{"reg", "query", "HKCU\\Software\\Missing"}, notFound},
        {{"reg", "query", "HKCU\\Software\\Zorva", "/v", "Missing"}, notFound},
        {{"reg", "query", "HKCU\\Software", "/v", "Missing", "/s"}, notFound},
        {{"reg", "query", "HKXX\\Software"}, "ERROR: Invalid key name.\n"},
        {{"reg", "query", "HKCU\\\\Software"}, "ERROR: Invalid key name.\n"},
        {{"reg", "query", "HKCU\\Software", "/v", "a", "/ve"}, {}},
        {{"reg", "query", "HKCU\\Software", "/x"}, {}},
        {{"reg", "add", "HKCU\\Software\\Zorva", "/v", "Path", "/d", "x"}, {}},
        {{"reg", "add", "HKCU\\Software\\Zorva", "/v", "N", "/t", "REG_DWORD", "/d", "4294967296"}, {}},
        {{"reg", "add", "HKCU\\Software\\Zorva", "/v", "N", "/t", "REG_DWORD", "/d", "ten"}, {}},
        {{"reg", "add", "HKCU\\Software\\Zorva", "/v", "N", "/t", "REG_BINARY", "/d", "abc"}, {}},
        {{"reg", "add", "HKCU\\Software\\Zorva", "/v", "N", "/t", "REG_TEXT"}, {}},
        {{"reg", "add", "HKCU\\Software\\Zorva", "/v"}, {}},
        {{"reg", "delete", "HKCU\\Software\\Zorva"}, {}},
        {{"reg", "delete", "HKCU", "/f"}, {}},
        {{"reg", "delete", "HKCU\\Software\\Zorva", "/v", "Missing", "/f"}, notFound},
        {{"reg", "import", QStringLiteral("/nonexistent/file.reg")}, {}},
        {{"reg", "frobnicate"}, {}},
        {{"path", "D:\\elsewhere"}, {}},
        {{"launch"}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const test::ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        if (c.arguments.isEmpty()) {
            EXPECT_TRUE(result.errText().startsWith("Usage:"));
            continue;
        }
        EXPECT_TRUE(result.errText().startsWith("ERROR: ")) << result.errText().toStdString();
        EXPECT_EQ(result.errText().count(u'\n'), 1);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(result.errText(), c.error);
        }
    }
    // Nothing was changed by the refused commands.
    EXPECT_EQ(run({"reg", "query", "HKCU\\Software\\Zorva", "/v", "Path"}).outText(),
              "\nHKEY_CURRENT_USER\\Software\\Zorva\n"
              "    Path    REG_SZ    C:\\Program Files\\Zorva\\\n\n");
}

TEST_F(ZrvMachineTest, AddWithForceReplacesAndDeleteRemoves)
{
    addSample();
    ok({"reg", "add", "HKCU\\Software\\Zorva", "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", "%ProgramFiles%", "/f"});
    EXPECT_EQ(run({"reg", "query", "HKCU\\Software\\Zorva", "/v", "Path"}).outText(),
              "\nHKEY_CURRENT_USER\\Software\\Zorva\n"
              "    Path    REG_EXPAND_SZ    %ProgramFiles%\n\n");

    ok({"reg", "delete", "HKCU\\Software\\Zorva", "/v", "PATH", "/f"});
    ok({"reg", "delete", "HKCU\\Software\\Zorva", "/ve", "/f"});
    EXPECT_EQ(run({"reg", "query", "HKCU\\Software\\Zorva", "/v", "Path"}).exitCode, 1);
    EXPECT_EQ(run({"reg", "query", "HKCU\\Software\\Zorva", "/ve"}).outText(),
              "\nHKEY_CURRENT_USER\\Software\\Zorva\n"
              "    (Default)    REG_SZ    (value not set)\n\n");

    ok({"reg", "delete", "HKCU\\Software\\Zorva", "/va", "/f"});
    EXPECT_EQ(run({"reg", "query", "HKCU\\Software\\Zorva"}).outText(),
              "\nHKEY_CURRENT_USER\\Software\\Zorva\\Empty\n"
              "HKEY_CURRENT_USER\\Software\\Zorva\\Sub\n\n");

    ok({"reg", "delete", "HKCU\\Software\\Zorva", "/f"});
    EXPECT_EQ(run({"reg", "query", "HKCU\\Software\\Zorva"}).exitCode, 1);
}

TEST_F(ZrvMachineTest, ExportAndImportRoundTrip)
{
    addSample();
    const QString utf16 = root() + "/zorva.reg";
    const QString utf8 = root() + "/zorva-utf8.reg";
    ok({"reg", "export", "HKCU\\Software\\Zorva", utf16});
    ok({"reg", "export", "HKCU\\Software\\Zorva", utf8, "/utf8"});
    EXPECT_EQ(run({"reg", "export", "HKCU\\Software\\Zorva", utf16}).exitCode, 1);
    ok({"reg", "export", "HKCU\\Software\\Zorva", utf16, "/y"});

    QFile file(utf16);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("\xFF\xFEW\0i\0n\0"));
    QFile text(utf8);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().startsWith("Windows Registry Editor Version 5.00\r\n\r\n"
                                          "[HKEY_CURRENT_USER\\Software\\Zorva]\r\n"));

    const QString before = run({"reg", "query", "HKCU\\Software\\Zorva", "/s"}).outText();
    for (const QString& exported : {utf16, utf8}) {
        ok({"reg", "delete", "HKCU\\Software\\Zorva", "/f"});
        ok({"reg", "import", exported});
        EXPECT_EQ(run({"reg", "query", "HKCU\\Software\\Zorva", "/s"}).outText(), before);
    }
}

TEST_F(ZrvMachineTest, PathPrintsTheMappedFileAndTheEnvironmentNamesTheMachine)
{
    ok({"init"});
    const QString windowsPath = QStringLiteral("c:\\windows\\SYSTEM32\\zrv_language.dll");
    const test::ProgramResult result = run({"path", windowsPath});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.outText(),
              QString::fromStdString(m_machine.machine().mapPath(windowsPath).string()) + "\n");

    // Without --machine the tool works on $ZRV_MACHINE, which the test machine set.
    ASSERT_EQ(run({"reg", "add", "HKLM\\SOFTWARE\\Zorva", "/v", "Seen", "/d", "yes"}, false).exitCode, 0);
    RegValue value;
    ASSERT_EQ(m_machine.machine().registry().queryValue(HKEY_LOCAL_MACHINE, "Software\\zorva", "seen",
                                                        value),
              ERROR_SUCCESS);
    EXPECT_EQ(value.text(), "yes");
}

} // namespace
