/*
 * Runs the built zrv-machine tool against a fresh test machine and compares its output exactly. It
 * covers reg query, add, delete, import and export in the form of the Windows reg command, and
 * refusals that exit 1 with one ERROR line. It also covers detection of a damaged registry.db, a
 * standard user's read-only machine hive, path mapping, placing mail clients, run, and trust. Each
 * test gets its own machine through the fixture's member, and most commands name it with
 * --machine. Results are read back either with another run of the tool or directly through the
 * machine's registry and files.
 */
#include "CertificateAuthority.h"
#include "machine/Machine.h"
#include "machine/MachineProfile.h"
#include "net/TrustedRoots.h"
#include "registry/RegistryStore.h"
#include "shell/AppPaths.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"
#include "support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zrv;

namespace {

// The TestMachine member is created before each test body and removed after it, so every test
// starts on a new, empty machine.
class ZrvMachineTest : public ::testing::Test
{
protected:
    QString root() const { return QString::fromStdString(m_machine.root().string()); }

    // Runs the built tool on the test's machine (--machine unless told otherwise).
    test::ProgramResult run(QStringList arguments, bool withMachineOption = true)
    {
        if (withMachineOption)
            arguments = QStringList{"--machine", root()} + arguments;
        // runBuilt uses the inherited environment, where ZRV_MACHINE names this machine too, so
        // the tool reaches it even with withMachineOption false.
        return test::runBuilt("zrv-machine", arguments);
    }

    // A command that must exit 0 and write nothing to stderr. The ASSERT returns only from ok, so
    // the test goes on after a failure here.
    void ok(const QStringList& arguments)
    {
        const test::ProgramResult result = run(arguments);
        ASSERT_EQ(result.exitCode, 0)
            << arguments.join(' ').toStdString() << ": " << result.errText().toStdString();
        EXPECT_TRUE(result.errText().isEmpty());
    }

    // Builds HKCU\Software\Zorva with one value of each type, a default value, a subkey Sub with a
    // DWORD, and an empty subkey Empty. Sub is added through an all-lower-case path, yet later
    // queries show it under Zorva, so key lookup ignores case.
    void addSample()
    {
        ok({"init"});
        // 43 decimal is printed back as 0x2b.
        ok({"reg", "add", "HKCU\\Software\\Zorva", "/v", "Version", "/t", "REG_DWORD", "/d", "43"});
        ok({"reg", "add", "HKCU\\Software\\Zorva", "/v", "Path", "/d",
            "C:\\Program Files\\Zorva\\"});
        ok({"reg", "add", "HKCU\\Software\\Zorva", "/ve", "/d", "Zorva"});
        ok({"reg", "add", "HKCU\\Software\\Zorva", "/v", "Blob", "/t", "REG_BINARY", "/d", "0a0B"});
        // \0 separates the entries of a multi-string, as in reg add, and the query prints them
        // back the same way.
        ok({"reg", "add", "HKCU\\Software\\Zorva", "/v", "List", "/t", "REG_MULTI_SZ", "/d",
            "a\\0b"});
        // The largest DWORD; it is printed back in lower-case hex as 0xffffffff, and one more,
        // 4294967296, is refused in another test.
        ok({"reg", "add", "hkcu\\software\\zorva\\Sub", "/v", "Mask", "/t", "REG_DWORD", "/d",
            "0xFFFFFFFF"});
        // A key with no values: listed as a subkey, and under /s shown as a header followed only
        // by an empty line.
        ok({"reg", "add", "HKEY_CURRENT_USER\\Software\\Zorva\\Empty"});
    }

    test::TestMachine m_machine;
};

// Values print in the order they were added: four spaces, name, four spaces, type, four spaces,
// data. DWORDs appear in lower-case hex, binary in upper-case hex pairs (0a0B becomes 0A0B), and
// the default value as (Default).
const QString kSampleValues = QStringLiteral("    Version    REG_DWORD    0x2b\n"
                                             "    Path    REG_SZ    C:\\Program Files\\Zorva\\\n"
                                             "    (Default)    REG_SZ    Zorva\n"
                                             "    Blob    REG_BINARY    0A0B\n"
                                             "    List    REG_MULTI_SZ    a\\0b\n");

TEST_F(ZrvMachineTest, QueryPrintsAsTheRegCommandDoes)
{
    addSample();

    // Without /s the query prints the key's own values, then the full names of its subkeys. Empty
    // comes before Sub although it was added later, so subkeys are listed in name order.
    test::ProgramResult result = run({"reg", "query", "HKCU\\Software\\Zorva"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.outText(), "\nHKEY_CURRENT_USER\\Software\\Zorva\n" + kSampleValues +
                                    "\n"
                                    "HKEY_CURRENT_USER\\Software\\Zorva\\Empty\n"
                                    "HKEY_CURRENT_USER\\Software\\Zorva\\Sub\n"
                                    "\n");

    // A lower-case hive name and a trailing backslash are accepted; with /s each subkey gets its
    // own block with its values.
    result = run({"reg", "query", "hkey_current_user\\Software\\Zorva\\", "/s"});
    EXPECT_EQ(result.outText(), "\nHKEY_CURRENT_USER\\Software\\Zorva\n" + kSampleValues +
                                    "\n"
                                    "HKEY_CURRENT_USER\\Software\\Zorva\\Empty\n"
                                    "\n"
                                    "HKEY_CURRENT_USER\\Software\\Zorva\\Sub\n"
                                    "    Mask    REG_DWORD    0xffffffff\n"
                                    "\n");

    // /v matches value names regardless of case: version finds Version.
    result = run({"reg", "query", "HKCU\\Software\\Zorva", "/v", "version"});
    EXPECT_EQ(result.outText(), "\nHKEY_CURRENT_USER\\Software\\Zorva\n"
                                "    Version    REG_DWORD    0x2b\n\n");
    // /ve on a key with no default value shows it as an unset REG_SZ rather than failing.
    result = run({"reg", "query", "HKCU\\Software\\Zorva\\Empty", "/ve"});
    EXPECT_EQ(result.outText(), "\nHKEY_CURRENT_USER\\Software\\Zorva\\Empty\n"
                                "    (Default)    REG_SZ    (value not set)\n\n");
    // /v with /s searches the whole tree and prints only keys that hold the value. It then prints
    // a match count in place of the closing empty line.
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
    // The expected text is built from RegistryLimits::text() rather than written out in full.
    const QString beyondLimits = QStringLiteral("ERROR: The name is too long or too deep: %1.\n")
                                     .arg(RegistryLimits::text());
    // Levels L0 to L511; with L512 appended below, the key lies 513 levels under HKCU, which the
    // case expects to be too deep.
    QStringList levels;
    for (int level = 0; level < 512; ++level)
        levels.append(QStringLiteral("L%1").arg(level));
    struct Case
    {
        QStringList arguments;
        QString error; // empty: any one ERROR line
    };
    // The refusals are: an unknown hive, a doubled backslash, /v together with /ve, and an unknown
    // switch. Add is refused over the existing Path without /f, for a DWORD that overflows or is
    // not a number, for odd-length hex, for an unknown type, and for /v with no name. Names past
    // the length and depth limits are refused, as is delete without /f, deleting a whole hive,
    // importing a missing file, an unknown reg verb, a drive other than C, commands missing their
    // argument, a missing program, and no arguments at all.
    const Case cases[] = {
        {{"reg", "query", "HKCU\\Software\\Missing"}, notFound},
        {{"reg", "query", "HKCU\\Software\\Zorva", "/v", "Missing"}, notFound},
        {{"reg", "query", "HKCU\\Software", "/v", "Missing", "/s"}, notFound},
        {{"reg", "query", "HKXX\\Software"}, "ERROR: Invalid key name.\n"},
        {{"reg", "query", "HKCU\\\\Software"}, "ERROR: Invalid key name.\n"},
        {{"reg", "query", "HKCU\\Software", "/v", "a", "/ve"}, {}},
        {{"reg", "query", "HKCU\\Software", "/x"}, {}},
        {{"reg", "add", "HKCU\\Software\\Zorva", "/v", "Path", "/d", "x"}, {}},
        {{"reg", "add", "HKCU\\Software\\Zorva", "/v", "N", "/t", "REG_DWORD", "/d", "4294967296"},
         {}},
        {{"reg", "add", "HKCU\\Software\\Zorva", "/v", "N", "/t", "REG_DWORD", "/d", "ten"}, {}},
        {{"reg", "add", "HKCU\\Software\\Zorva", "/v", "N", "/t", "REG_BINARY", "/d", "abc"}, {}},
        {{"reg", "add", "HKCU\\Software\\Zorva", "/v", "N", "/t", "REG_TEXT"}, {}},
        {{"reg", "add", "HKCU\\Software\\Zorva", "/v"}, {}},
        {{"reg", "add", "HKCU\\Software\\" + QString(256, u'k')}, beyondLimits},
        {{"reg", "add", "HKCU\\" + levels.join(u'\\') + "\\L512", "/v", "v", "/d", "x"},
         beyondLimits},
        {{"reg", "add", "HKCU\\Software\\Zorva", "/v", QString(16384, u'v'), "/d", "x"},
         beyondLimits},
        {{"reg", "delete", "HKCU\\Software\\Zorva"}, {}},
        {{"reg", "delete", "HKCU", "/f"}, {}},
        {{"reg", "delete", "HKCU\\Software\\Zorva", "/v", "Missing", "/f"}, notFound},
        {{"reg", "import", QStringLiteral("/nonexistent/file.reg")}, {}},
        {{"reg", "frobnicate"}, {}},
        {{"path", "D:\\elsewhere"}, {}},
        {{"launch"}, {}},
        {{"run"}, {}},
        {{"run", "C:\\Nowhere\\missing.exe"}, "ERROR: File not found: C:\\Nowhere\\missing.exe\n"},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const test::ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        // With no arguments the tool prints its usage rather than an ERROR line, so only the start
        // of the text is checked.
        if (c.arguments.isEmpty()) {
            EXPECT_TRUE(result.errText().startsWith("Usage:"));
            continue;
        }
        EXPECT_TRUE(result.errText().startsWith("ERROR: ")) << result.errText().toStdString();
        // Exactly one newline means exactly one line on stderr.
        EXPECT_EQ(result.errText().count(u'\n'), 1);
        // An empty expected error accepts any ERROR line; otherwise the whole text must match.
        if (!c.error.isEmpty()) {
            EXPECT_EQ(result.errText(), c.error);
        }
    }
    // Nothing was changed by the refused commands.
    EXPECT_EQ(run({"reg", "query", "HKCU\\Software\\Zorva", "/v", "Path"}).outText(),
              "\nHKEY_CURRENT_USER\\Software\\Zorva\n"
              "    Path    REG_SZ    C:\\Program Files\\Zorva\\\n\n");
}

TEST_F(ZrvMachineTest, CommandsOtherThanInitNeedAMachineAndMakeNothing)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("mistyped");
    // A folder holding a registry.db that the tool did not make, so the tool must not take it for
    // a machine.
    const QString foreign = dir.filePath("foreign");
    QDir().mkpath(foreign);
    QFile notOurs(foreign + "/registry.db");
    ASSERT_TRUE(notOurs.open(QIODevice::WriteOnly));
    notOurs.write("another program's file\n");
    notOurs.close();
    const QStringList commands[] = {
        {"reg", "query", "HKCU"},
        {"reg", "add", "HKCU\\Software\\Zorva", "/v", "x", "/d", "1"},
        {"path", "C:\\WINDOWS"},
    };
    // Each command runs against both the missing folder and the foreign one, with --machine given
    // explicitly and no fallback to ZRV_MACHINE.
    for (const QString& folder : {missing, foreign}) {
        for (const QStringList& command : commands) {
            SCOPED_TRACE((folder + " " + command.join(' ')).toStdString());
            const test::ProgramResult result =
                run(QStringList{"--machine", folder} + command, false);
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(result.errText().startsWith("ERROR: no machine at " + folder))
                << result.errText().toStdString();
        }
    }
    // The tool neither created the mistyped folder nor added to or rewrote anything in the foreign
    // one.
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(QDir(foreign).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"registry.db"});
    ASSERT_TRUE(notOurs.open(QIODevice::ReadOnly));
    EXPECT_EQ(notOurs.readAll(), "another program's file\n");
}

TEST_F(ZrvMachineTest, InitFindsDamageThatOtherCommandsMissAndNamesTheFile)
{
    // 3,000 values, then 4 KiB of random bytes in the middle of the file.
    QString reg = "Windows Registry Editor Version 5.00\r\n";
    // A new key Group0 to Group29 starts every 100 values, so each group key holds 100 string
    // values.
    for (int i = 0; i < 3000; ++i) {
        if (i % 100 == 0)
            reg += QStringLiteral("\r\n[HKEY_CURRENT_USER\\Software\\Zorva\\Group%1]\r\n")
                       .arg(i / 100);
        reg += QStringLiteral("\"value%1\"=\"text %1\"\r\n").arg(i);
    }
    QFile regFile(root() + "/values.reg");
    ASSERT_TRUE(regFile.open(QIODevice::WriteOnly));
    regFile.write(reg.toUtf8());
    regFile.close();
    ok({"reg", "import", regFile.fileName()});
    const QString database = root() + "/registry.db";
    QFile db(database);
    ASSERT_TRUE(db.open(QIODevice::ReadWrite));
    QByteArray noise(4096, '\0');
    // The fixed seed gives the same noise on every run; fillRange writes 4096 / 4 = 1024 32-bit
    // words.
    QRandomGenerator(8).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    // Writing after a seek overwrites bytes rather than inserting them, so the file keeps its size
    // and only its middle changes.
    db.seek(db.size() / 2);
    db.write(noise);
    db.close();

    // init must report the damage with nothing on stdout and exit 1, rather than carrying on with
    // the damaged database.
    const test::ProgramResult result = run({"init"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.outText().isEmpty()) << result.outText().toStdString();
    EXPECT_TRUE(
        result.errText().startsWith("ERROR: The registry database " + database + " is damaged ("))
        << result.errText().toStdString();
    EXPECT_TRUE(result.errText().contains("zrv-machine init")) << result.errText().toStdString();
    // A read that meets the damage names it the same way.
    EXPECT_TRUE(run({"reg", "query", "HKCU", "/s"})
                    .errText()
                    .startsWith("ERROR: The registry database " + database + " is damaged ("));
}

TEST_F(ZrvMachineTest, AnEmptyRegistryIsDamageNotANewOne)
{
    addSample();
    const QString database = root() + "/registry.db";
    QFile db(database);
    // Truncated to zero bytes after the sample was written, leaving a database file that exists
    // but is empty.
    ASSERT_TRUE(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
    db.close();
    for (const QStringList& command :
         {QStringList{"reg", "query", "HKCU\\Software\\Zorva"}, QStringList{"init"}}) {
        const test::ProgramResult result = run(command);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.errText(),
                  "ERROR: The registry database " + database +
                      " is damaged (the file is empty). Restore it from a copy, or "
                      "move it aside and run \"zrv-machine init\" for a new, empty "
                      "registry.\n");
    }
    // Neither command made a new registry over the empty file; it is still zero bytes.
    EXPECT_EQ(QFileInfo(database).size(), 0);
}

TEST_F(ZrvMachineTest, AddWithForceReplacesAndDeleteRemoves)
{
    addSample();
    // /f lets add replace the existing Path, here also changing its type to REG_EXPAND_SZ; the
    // query shows %ProgramFiles% unexpanded.
    ok({"reg", "add", "HKCU\\Software\\Zorva", "/v", "Path", "/t", "REG_EXPAND_SZ", "/d",
        "%ProgramFiles%", "/f"});
    EXPECT_EQ(run({"reg", "query", "HKCU\\Software\\Zorva", "/v", "Path"}).outText(),
              "\nHKEY_CURRENT_USER\\Software\\Zorva\n"
              "    Path    REG_EXPAND_SZ    %ProgramFiles%\n\n");

    // PATH in upper case deletes Path, because value names match regardless of case.
    ok({"reg", "delete", "HKCU\\Software\\Zorva", "/v", "PATH", "/f"});
    // After /ve deletes the default value, the query shows it as not set, the same as for a key
    // that never had one.
    ok({"reg", "delete", "HKCU\\Software\\Zorva", "/ve", "/f"});
    EXPECT_EQ(run({"reg", "query", "HKCU\\Software\\Zorva", "/v", "Path"}).exitCode, 1);
    EXPECT_EQ(run({"reg", "query", "HKCU\\Software\\Zorva", "/ve"}).outText(),
              "\nHKEY_CURRENT_USER\\Software\\Zorva\n"
              "    (Default)    REG_SZ    (value not set)\n\n");

    // /va deletes every value but keeps the subkeys. With no values left, the key's own header
    // line is not printed either, only its subkeys' names.
    ok({"reg", "delete", "HKCU\\Software\\Zorva", "/va", "/f"});
    EXPECT_EQ(run({"reg", "query", "HKCU\\Software\\Zorva"}).outText(),
              "\nHKEY_CURRENT_USER\\Software\\Zorva\\Empty\n"
              "HKEY_CURRENT_USER\\Software\\Zorva\\Sub\n\n");

    // Deleting the key itself with /f makes a later query of it exit 1.
    ok({"reg", "delete", "HKCU\\Software\\Zorva", "/f"});
    EXPECT_EQ(run({"reg", "query", "HKCU\\Software\\Zorva"}).exitCode, 1);
}

TEST_F(ZrvMachineTest, AStandardUsersMachineRefusesWritesToTheMachineHiveAndSaysWhy)
{
    // Written through the machine's profile, not the tool, before init.
    m_machine.machine().profile().setValue(MachineProfile::Rights, QStringLiteral("standard"));
    ok({"init"}); // making the machine is not the user's to refuse
    const QString denied =
        "ERROR: Access is denied. The machine is a standard user's (machine.ini: [User] "
        "Rights=standard), so HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT are read-only.\n";
    // HKLM and HKCR writes and an HKLM delete all get the same single line, which names
    // machine.ini's setting.
    for (const QStringList& arguments :
         {QStringList{"reg", "add", "HKLM\\SOFTWARE\\Zorva", "/v", "Path", "/d", "x"},
          QStringList{"reg", "add", "HKCR\\Zorva.Object"},
          QStringList{"reg", "delete", "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                      "/f"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const test::ProgramResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.errText(), denied);
    }
    const QString file = root() + "/machine.reg";
    QFile reg(file);
    ASSERT_TRUE(reg.open(QIODevice::WriteOnly));
    reg.write(
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zorva]\r\n");
    reg.close();
    // Import into HKLM is refused as well; only the phrase is checked, not the whole message.
    const test::ProgramResult imported = run({"reg", "import", file});
    EXPECT_EQ(imported.exitCode, 1);
    EXPECT_TRUE(imported.errText().contains("access is denied"))
        << imported.errText().toStdString();
    // The refused import created nothing, while reading HKLM is still allowed: the CurrentVersion
    // key that init made is still found.
    EXPECT_EQ(run({"reg", "query", "HKLM\\SOFTWARE\\Zorva"}).exitCode, 1);
    EXPECT_EQ(
        run({"reg", "query", "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"}).exitCode, 0);
    // HKCU remains writable for a standard user.
    ok({"reg", "add", "HKCU\\Software\\Zorva", "/v", "Path", "/d", "x"});
}

TEST_F(ZrvMachineTest, ExportAndImportRoundTrip)
{
    addSample();
    const QString utf16 = root() + "/zorva.reg";
    const QString utf8 = root() + "/zorva-utf8.reg";
    // Without /utf8 the export is UTF-16LE with a byte order mark; with /utf8 it is plain text
    // with CRLF line ends.
    ok({"reg", "export", "HKCU\\Software\\Zorva", utf16});
    ok({"reg", "export", "HKCU\\Software\\Zorva", utf8, "/utf8"});
    // Exporting over an existing file fails unless /y is given.
    EXPECT_EQ(run({"reg", "export", "HKCU\\Software\\Zorva", utf16}).exitCode, 1);
    ok({"reg", "export", "HKCU\\Software\\Zorva", utf16, "/y"});

    QFile file(utf16);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // FF FE, then each character followed by a zero byte.
    EXPECT_TRUE(file.readAll().startsWith("\xFF\xFEW\0i\0n\0"));
    QFile text(utf8);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().startsWith("Windows Registry Editor Version 5.00\r\n\r\n"
                                          "[HKEY_CURRENT_USER\\Software\\Zorva]\r\n"));

    // The /s query taken before deleting is the reference: each file, imported into the emptied
    // tree, must reproduce it exactly, including types, the default value and the subkeys.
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
    // Mixed case in the Windows path; the tool must print the same host path that the library maps
    // it to.
    const QString windowsPath = QStringLiteral("c:\\windows\\SYSTEM32\\zrv_language.dll");
    const test::ProgramResult result = run({"path", windowsPath});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.outText(),
              QString::fromStdString(m_machine.machine().mapPath(windowsPath).string()) + "\n");

    // Without --machine the tool works on $ZRV_MACHINE, which the test machine set.
    ASSERT_EQ(
        run({"reg", "add", "HKLM\\SOFTWARE\\Zorva", "/v", "Seen", "/d", "yes"}, false).exitCode, 0);
    RegValue value;
    // Read back through the registry library rather than the tool, with key and value names in
    // other cases. The fixture's machine is not a standard user's, so the HKLM write above is
    // allowed.
    ASSERT_EQ(m_machine.machine().registry().queryValue(HKEY_LOCAL_MACHINE, "Software\\zorva",
                                                        "seen", value),
              ERROR_SUCCESS);
    EXPECT_EQ(value.text(), "yes");
}

// The mail clients that a Windows machine comes with, from the service's published
// stand-ins, where Windows keeps them and registered for the shell's "open" by name.
TEST_F(ZrvMachineTest, MailClientsArePutWhereWindowsKeepsThemAndRegisteredByName)
{
    const QString published = QString::fromStdString(
        (test::TestMachine::sourceDir() / "service/data/published/setup/files").string());
    const struct
    {
        const char* name;
        const char* windowsPath;
        const char* standIn;
    } clients[] = {
        {"msimn", "C:\\Program Files\\Outlook Express\\msimn.exe", "msimn.exe"},
        {"outlook.exe", "C:\\Program Files\\Microsoft Office\\OFFICE11\\OUTLOOK.EXE",
         "outlook.exe"},
    };
    // A second run replaces what the first put there.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The tool prints the Windows path of each client it placed, msimn first, then Outlook.
        const test::ProgramResult result = run({"mail-clients", published});
        ASSERT_EQ(result.exitCode, 0) << result.errText().toStdString();
        EXPECT_EQ(result.outText(),
                  QStringLiteral("C:\\Program Files\\Outlook Express\\msimn.exe\n"
                                 "C:\\Program Files\\Microsoft Office\\OFFICE11\\OUTLOOK.EXE\n"));
        for (const auto& client : clients) {
            SCOPED_TRACE(client.name);
            const QString windowsPath = QString::fromLatin1(client.windowsPath);
            EXPECT_EQ(registeredProgram(QString::fromLatin1(client.name)), windowsPath);
            QFile placed(QString::fromStdString(m_machine.machine().mapPath(windowsPath).string()));
            QFile standIn(published + u'/' + QLatin1String(client.standIn));
            ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
            ASSERT_TRUE(standIn.open(QIODevice::ReadOnly));
            EXPECT_EQ(placed.readAll(), standIn.readAll());
            EXPECT_TRUE(placed.permissions() & QFile::ExeOwner);
        }
    }
}

TEST_F(ZrvMachineTest, MailClientsFromAFolderWithoutThemChangeNothing)
{
    QTemporaryDir folder;
    QFile msimn(folder.filePath("msimn.exe"));
    ASSERT_TRUE(msimn.open(QIODevice::WriteOnly));
    msimn.close();
    // The folder holds only msimn.exe. The tool refuses with the path of the missing outlook.exe,
    // and neither registers nor places msimn.
    const test::ProgramResult result = run({"mail-clients", folder.path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.errText().startsWith("ERROR: " + folder.filePath("outlook.exe")))
        << result.err.constData();
    EXPECT_EQ(registeredProgram(QStringLiteral("msimn")), QString());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(
        m_machine.machine().mapPath("C:\\Program Files\\Outlook Express\\msimn.exe").string())));
}

// A program of the machine starts as its shell starts one: its arguments as given, the
// shell's window style; the tool ends with the program's status.
TEST_F(ZrvMachineTest, RunStartsAProgramOfTheMachineAndExitsWithItsStatus)
{
    const std::filesystem::path program =
        m_machine.machine().mapPath("C:\\Program Files\\zorva\\Prog.exe");
    std::filesystem::create_directories(program.parent_path());
    QFile script(QString::fromStdString(program.string()));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script prints each argument followed by |, then a space and ZRV_WINDOW_STYLE, and exits
    // with 3.
    script.write("#!/bin/sh\nprintf '%s|' \"$@\"\necho \" $ZRV_WINDOW_STYLE\"\nexit 3\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);

    const test::ProgramResult result =
        run({"run", "c:\\program files\\ZORVA\\prog.exe", "a b", "/S", "x\\\"y\\", ""});
    EXPECT_EQ(result.exitCode, 3) << result.errText().toStdString();
    // The trailing || is the empty argument; the 1 after it is the ZRV_WINDOW_STYLE that the tool
    // set.
    EXPECT_EQ(result.outText(), "a b|/S|x\\\"y\\|| 1\n");
}

} // namespace

namespace {

// A root is added as a user adds one to a Windows machine's store, and only an authority:
// the HTTP client and the browser read it back from there.
TEST_F(ZrvMachineTest, TrustAddsOnlyCertificateAuthoritiesToTheMachinesRoots)
{
    QString error;
    // A fresh authority and a server certificate it issued for a.localhost, which gives the test a
    // real certificate that is not an authority.
    const auto authority = service::CertificateAuthority::create(&error);
    ASSERT_TRUE(authority) << error.toStdString();
    const auto server = authority->issue({QStringLiteral("a.localhost")}, &error);
    ASSERT_TRUE(server) << error.toStdString();
    QTemporaryDir files;
    // Writes bytes to a named file in the temporary folder and returns its path; a failed write
    // fails the test but still returns the path.
    const auto file = [&files](const char* name, const QByteArray& bytes) {
        const QString path = files.filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        return path;
    };
    const struct
    {
        const char* what;
        QString path;
        const char* refusal; // nullptr: trusted
    } cases[] = {
        {"a server's certificate", file("server.pem", server->certificatePem),
         "is no certificate authority"},
        {"no certificate", file("notes.txt", "not a certificate"), "holds no certificate"},
        {"a missing file", files.filePath(QStringLiteral("missing.pem")), "missing.pem"},
        {"the authority", file("ca.pem", authority->certificatePem()), nullptr},
    };
    // Cases run in order: the three refusals first, each leaving the store empty, and the
    // authority last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ProgramResult result = run({QStringLiteral("trust"), c.path});
        if (c.refusal) {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(result.errText().contains(QLatin1String(c.refusal)))
                << result.errText().toStdString();
            // This check holds after every refusal only because the authority's case comes after
            // all of them.
            EXPECT_TRUE(TrustedRoots::pem(m_machine.machine()).isEmpty());
            continue;
        }
        EXPECT_EQ(result.exitCode, 0) << result.errText().toStdString();
        EXPECT_TRUE(
            result.outText().startsWith(QStringLiteral("The machine trusts the authority ")));
        const QByteArray roots = TrustedRoots::pem(m_machine.machine());
        // Exactly one certificate block: the authority was added once and nothing else was added.
        EXPECT_EQ(roots.count("-----BEGIN CERTIFICATE-----"), 1);
        // Line ends are removed before comparing. Only the authority's side also drops carriage
        // returns, so the stored copy must hold none.
        EXPECT_EQ(QByteArray(roots).replace('\n', ""),
                  authority->certificatePem().replace('\n', "").replace('\r', ""));
    }
}

} // namespace
