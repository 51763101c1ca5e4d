// The machine's scripting shell, created by its ProgID as any program of the machine
// creates it, and its shortcuts as an independent reader of link files sees them.

#include "com/Automation.h"
#include "com/ComRuntime.h"
#include "machine/Machine.h"
#include "machine/MachineProfile.h"
#include "registry/RegistryStore.h"
#include "support/LinkInfo.h"
#include "support/TestMachine.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace zrv;
using zrv::test::TestMachine;
namespace fs = std::filesystem;

namespace {

// Creates the shell by its ProgID through the COM runtime, calls CreateShortcut with the link path
// and turns the returned value into an IDispatch for the property sets and Save.
ComPtr<IDispatch> createShortcut(const QString& linkPath)
{
    const ComPtr<IDispatch> shell = ComRuntime::createObject(QStringLiteral("WScript.Shell"));
    return toDispatch(callByName(shell.get(), QStringLiteral("CreateShortcut"), {linkPath}));
}

// Writes the seven bytes "program", which the shortcut test later sees as the target's recorded
// file size.
void makeFile(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "program";
}

// The query's status is ignored, so a missing key gives whatever text an untouched RegValue holds.
QString defaultValue(const QString& key)
{
    RegValue value;
    Machine::current().registry().queryValue(HKEY_CLASSES_ROOT, key, QString(), value);
    return value.text();
}

} // namespace

TEST(ScriptingShell, EveryMachineRegistersTheBuiltLibrary)
{
    TestMachine tm;
    // The ProgID's CLSID is read first and then used to find the InprocServer32 key below CLSID.
    const QString clsid = defaultValue(QStringLiteral("WScript.Shell\\CLSID"));
    EXPECT_EQ(clsid, QStringLiteral("{72C24DD5-D70A-438B-8A42-98424B88AFB8}"));
    const fs::path library(
        defaultValue(QStringLiteral("CLSID\\%1\\InprocServer32").arg(clsid)).toStdString());
    std::error_code ec;
    // equivalent compares the files themselves, so a differently spelled path to the same library
    // still passes; on error ec is set and the result is false.
    EXPECT_TRUE(fs::equivalent(library, TestMachine::binaryDir() / "libzrv_shell.so", ec))
        << library;
}

TEST(ScriptingShell, AShortcutSaysWhatWasAskedOfIt)
{
    TestMachine tm;
    // The target must exist on the mapped disk for the link to record its size.
    makeFile(tm.machine().mapPath(QStringLiteral("C:\\Program Files\\zorva\\Zrv_SysTray.exe")));
    // mapPath expands the environment reference, so the same text serves both Save and the reader.
    const QString linkPath = QStringLiteral("%USERPROFILE%\\Desktop\\Zorva Inside.lnk");
    const ComPtr<IDispatch> shortcut = createShortcut(linkPath);
    setProperty(shortcut.get(), QStringLiteral("TargetPath"),
                QStringLiteral("%ProgramFiles%\\zorva\\Zrv_SysTray.exe"));
    setProperty(shortcut.get(), QStringLiteral("Arguments"), QStringLiteral("-v \"two words\""));
    setProperty(shortcut.get(), QStringLiteral("WorkingDirectory"),
                QStringLiteral("C:\\Program Files\\zorva"));
    setProperty(shortcut.get(), QStringLiteral("IconLocation"),
                QStringLiteral("%ProgramFiles%\\zorva\\zilive.ico, 2"));
    setProperty(shortcut.get(), QStringLiteral("Description"),
                QStringLiteral("Zorva Inside på skrivbordet"));
    setProperty(shortcut.get(), QStringLiteral("WindowStyle"), 7);
    callByName(shortcut.get(), QStringLiteral("Save"));

    const test::LinkReading link = test::readLink(tm.machine().mapPath(linkPath));
    ASSERT_TRUE(link.ok) << link.report.toStdString();
    // A target given with %ProgramFiles% is stored expanded as the local path and as written in
    // the environment block; the relative path climbs three levels from the Desktop folder.
    EXPECT_EQ(link["Local path"], QStringLiteral("C:\\Program Files\\zorva\\Zrv_SysTray.exe"));
    EXPECT_EQ(link["Environment variables location"],
              QStringLiteral("%ProgramFiles%\\zorva\\Zrv_SysTray.exe"));
    EXPECT_EQ(link["Relative path"],
              QStringLiteral("..\\..\\..\\Program Files\\zorva\\Zrv_SysTray.exe"));
    EXPECT_EQ(link["Command line arguments"], QStringLiteral("-v \"two words\""));
    EXPECT_EQ(link["Working directory"], QStringLiteral("C:\\Program Files\\zorva"));
    EXPECT_EQ(link["Icon location"], QStringLiteral("%ProgramFiles%\\zorva\\zilive.ico"));
    EXPECT_EQ(link["Icon index"], QStringLiteral("2"));
    EXPECT_EQ(link["Description"], QStringLiteral("Zorva Inside på skrivbordet"));
    // The window style is read with showCommandOf rather than from the reader's fields.
    EXPECT_EQ(test::showCommandOf(tm.machine().mapPath(linkPath)), 7u);
    EXPECT_EQ(link["File size"], QStringLiteral("7 bytes"));
}

TEST(ScriptingShell, SavingReplacesTheLinkInOneStep)
{
    TestMachine tm;
    const QString linkPath = QStringLiteral("%USERPROFILE%\\Desktop\\tray.lnk");
    const fs::path file = tm.machine().mapPath(linkPath);
    std::ofstream(file) << "old link";
    // The reader is opened before Save; it still reads the old text afterwards, which holds when
    // Save puts a new file in place instead of rewriting the old one.
    std::ifstream reader(file); // a program that has the old file open

    const ComPtr<IDispatch> shortcut = createShortcut(linkPath);
    setProperty(shortcut.get(), QStringLiteral("TargetPath"),
                QStringLiteral("C:\\zorva\\tray.exe"));
    callByName(shortcut.get(), QStringLiteral("Save"));

    std::string seen;
    std::getline(reader, seen);
    EXPECT_EQ(seen, "old link");
    const test::LinkReading link = test::readLink(file);
    ASSERT_TRUE(link.ok) << link.report.toStdString();
    EXPECT_EQ(link["Local path"], QStringLiteral("C:\\zorva\\tray.exe"));
    EXPECT_EQ(link["Relative path"], QStringLiteral("..\\..\\..\\zorva\\tray.exe"));
}

TEST(ScriptingShell, ALinkThatCannotBeSavedIsAnErrorAndLeavesNoFile)
{
    const struct
    {
        const char* what;
        const char* linkPath;
        const char* target;
        bool standardUser;
        std::int32_t error;
    } cases[] = {
        {"target without a drive", "C:\\x.lnk", "zorva\\tray.exe", false, E_INVALIDARG},
        {"target longer than a path", "C:\\x.lnk", nullptr, false, E_INVALIDARG},
        {"missing folder", "C:\\no such folder\\x.lnk", "C:\\tray.exe", false,
         hresult(0x80070003u)},
        {"program folder of a standard user", "C:\\Program Files\\x.lnk", "C:\\tray.exe", true, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh machine per row keeps one row's files and profile from affecting the next.
        TestMachine tm;
        // The standard user's rights are set before the shortcut is created.
        if (c.standardUser)
            tm.machine().profile().setValue(QString::fromLatin1(MachineProfile::Rights),
                                            QStringLiteral("standard"));
        const QString target = c.target ? QString::fromLatin1(c.target)
                                        : QStringLiteral("C:\\") + QString(260, QLatin1Char('a'));
        const ComPtr<IDispatch> shortcut = createShortcut(QString::fromLatin1(c.linkPath));
        setProperty(shortcut.get(), QStringLiteral("TargetPath"), target);
        try {
            callByName(shortcut.get(), QStringLiteral("Save"));
            // Reaching here means Save returned instead of throwing.
            ADD_FAILURE() << "saved";
        } catch (const ComError& error) {
            EXPECT_EQ(error.number(), c.error) << error.description().toStdString();
        }
        std::error_code ec;
        // Every failing Save must also leave no file at the link path.
        EXPECT_FALSE(fs::exists(tm.machine().mapPath(QString::fromLatin1(c.linkPath)), ec));
    }
}

TEST(ScriptingShell, OnlyLinkFilesAreShortcuts)
{
    TestMachine tm;
    try {
        // A path that does not end in .lnk is refused already by CreateShortcut, before any
        // property is set.
        createShortcut(QStringLiteral("C:\\x.txt"));
        ADD_FAILURE() << "created";
    } catch (const ComError& error) {
        EXPECT_EQ(error.number(), E_INVALIDARG);
    }
}
