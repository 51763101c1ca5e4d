/*
 * Checks the wizard's Start menu entries on a test machine: the group folder under the Programs
 * menu, the two shortcuts in it with their targets and icon locations, and how the group and
 * shortcut names are derived from the dictionary's title. Each test builds a fresh WizardOnMachine
 * and calls createStartMenuEntries with its language and install path. It then reads the resulting
 * .lnk files back from the host drive, through readLink or as raw bytes. Later calls are checked
 * against what an earlier call, or the test itself, left in the group.
 */
#include "WizardOnMachine.h"
#include "install/SpecialFolderPath.h"
#include "install/StartMenuEntries.h"
#include "machine/Machine.h"
#include "shell/ShortcutFile.h"
#include "support/LinkInfo.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace zrv;
using namespace zrv::setup;
using zrv::test::WizardOnMachine;
namespace fs = std::filesystem;

namespace {

// Folder 2 stands for the Programs menu throughout; its path ends with a backslash, so link names
// below it are appended directly.
QString programsFolder()
{
    return specialFolderPath(2);
}

// Every link file on the machine's drive, by its path below the Programs menu.
std::set<std::string> linksOnTheDrive(WizardOnMachine& wizard)
{
    const fs::path programs = wizard.hostPath(programsFolder());
    std::set<std::string> links;
    // The whole of drive C is scanned, not only the Programs folder, so a title that climbs out of
    // the menu still leaves a link here, with a leading "../" in its relative path, and fails the
    // set comparison.
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(wizard.machine().driveC())) {
        if (entry.path().extension() == ".lnk")
            links.insert(entry.path().lexically_relative(programs).generic_string());
    }
    return links;
}

std::string contentOf(const fs::path& file)
{
    std::ifstream input(file);
    // Reads the whole file as bytes; a file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(input), {});
}

} // namespace

TEST(StartMenuEntries, SpecialFoldersEndWithABackslash)
{
    WizardOnMachine wizard;
    // Each known folder gains exactly one trailing backslash over what the machine reports, while
    // folder 5 gives an empty string rather than a lone backslash.
    EXPECT_EQ(specialFolderPath(2), wizard.machine().specialFolder(2) + QLatin1Char('\\'));
    EXPECT_EQ(specialFolderPath(0), wizard.machine().specialFolder(0) + QLatin1Char('\\'));
    EXPECT_EQ(specialFolderPath(5), QString());
}

TEST(StartMenuEntries, TheGroupHoldsTheTrayApplicationAndTheUninstaller)
{
    // Icon locations follow the Program Files folder by its variable; a folder
    // elsewhere, or one written in other letters, keeps its full path.
    const struct
    {
        const char* installPath;
        const char* iconFolder;
    } cases[] = {
        {"C:\\Program Files\\zorva\\", "%ProgramFiles%\\zorva\\"},
        {"C:\\zorva\\", "C:\\zorva\\"},
        {"c:\\program files\\zorva\\", "c:\\program files\\zorva\\"},
    };
    // Only the exact spelling "C:\Program Files\" becomes %ProgramFiles% in the icon location; the
    // lower-case install path keeps its full path, so that match is case sensitive.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installPath);
        WizardOnMachine wizard;
        const QString installPath = QString::fromLatin1(c.installPath);
        wizard.target.installPath = installPath;
        createStartMenuEntries(wizard.language, wizard.target.installPath);

        const struct
        {
            const char* link;
            const char* target;
            const char* icon;
        } shortcuts[] = {
            {"Zorva Inside\\Zorva Inside.lnk", "Zrv_SysTray.exe", "zilive.ico"},
            {"Zorva Inside\\uninstall.lnk", "uninstall.exe", "uninstall.ico"},
        };
        for (const auto& shortcut : shortcuts) {
            SCOPED_TRACE(shortcut.link);
            const fs::path file = wizard.hostPath(programsFolder() + QLatin1String(shortcut.link));
            const test::LinkReading link = test::readLink(file);
            ASSERT_TRUE(link.ok) << link.report.toStdString();
            // The target is compared in lower case, so only the icon location is held to the exact
            // letters.
            EXPECT_EQ(link["Local path"].toLower(),
                      (installPath + QLatin1String(shortcut.target)).toLower());
            EXPECT_EQ(link["Icon location"],
                      QLatin1String(c.iconFolder) + QLatin1String(shortcut.icon));
            EXPECT_EQ(link["Icon index"], QStringLiteral("0"));
            EXPECT_EQ(test::showCommandOf(file), 1u);
        }
    }
}

TEST(StartMenuEntries, ASecondInstallationLeavesExistingShortcutsUntouched)
{
    WizardOnMachine wizard;
    createStartMenuEntries(wizard.language, wizard.target.installPath);
    const QString groupPath = programsFolder() + QStringLiteral("Zorva Inside\\");
    const fs::path group = wizard.hostPath(groupPath);
    std::map<std::string, std::string> own;
    for (const char* name : {"Zorva Inside.lnk", "uninstall.lnk"}) {
        // Each shortcut from the first call is overwritten with the test's own shortcut, so any
        // rewrite by the second call would show as changed bytes.
        saveShortcut(groupPath + QLatin1String(name), test::ownShortcut());
        own[name] = contentOf(group / name);
    }

    wizard.target.installPath = QStringLiteral("C:\\elsewhere\\");
    // The new install path would give other targets, yet both files must still match the saved
    // bytes.
    createStartMenuEntries(wizard.language, wizard.target.installPath);

    for (const char* name : {"Zorva Inside.lnk", "uninstall.lnk"})
        EXPECT_EQ(contentOf(group / name), own[name]) << name;
}

// A link that a full disk cut short is no shortcut: the next installation writes it.
TEST(StartMenuEntries, ALinkFileThatIsNoShortcutIsWrittenAgain)
{
    WizardOnMachine wizard;
    createStartMenuEntries(wizard.language, wizard.target.installPath);
    const fs::path link =
        wizard.hostPath(programsFolder() + QStringLiteral("Zorva Inside\\uninstall.lnk"));
    // Truncates the uninstall link to zero bytes, the state of a link that a full disk cut short.
    std::ofstream(link, std::ios::trunc).flush();
    // Unlike the intact shortcuts of the previous test, the empty file must be recognised as no
    // shortcut and written again.
    createStartMenuEntries(wizard.language, wizard.target.installPath);
    const test::LinkReading reading = test::readLink(link);
    ASSERT_TRUE(reading.ok) << reading.report.toStdString();
    EXPECT_TRUE(
        reading["Local path"].endsWith(QLatin1String("uninstall.exe"), Qt::CaseInsensitive));
}

TEST(StartMenuEntries, TitlesFromTheDictionaryAreMadeSafeAsNames)
{
    const struct
    {
        const char* title;
        const char* name; // the group's and the shortcut's; empty: no entries at all
    } cases[] = {
        {"  Zorva Inside  ", "Zorva Inside"},
        {"..\\..\\..\\Desktop\\evil", "Desktopevil"},
        {"../../Startup/evil", "Startupevil"},
        {"Zorva: Inside?*<>|\"", "Zorva Inside"},
        {"Zorva\tIn\nside\x7f", "ZorvaInside"},
        {"\xe2\x80\xaeknil.exe", "knil.exe"}, // a right-to-left override before the name
        {"Zorva..Inside...", "Zorva.Inside"},
        {"CON", "_CON"},
        {"nul.txt", "_nul.txt"},
        {"...", ""},
        {" \\/ ", ""},
        {"", ""},
        {"startup", ""}, // the folder whose shortcuts run at every logon
    };
    // The cases show the rules: outer spaces are trimmed; path separators, characters not allowed
    // in file names, control characters and the direction override are dropped; runs of dots
    // shrink to one and trailing dots go. Device names such as CON, even with an extension, get a
    // leading underscore. A title that is empty after this, or is startup, creates nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The title replaces the dictionary's SysTrayAppTitle entry and names both the group
        // folder and the tray shortcut; the uninstall link keeps its fixed name.
        WizardOnMachine wizard({{QStringLiteral("SysTrayAppTitle"), QString::fromUtf8(c.title)}});
        createStartMenuEntries(wizard.language, wizard.target.installPath);
        const std::string name = c.name;
        const std::set<std::string> expected =
            name.empty()
                ? std::set<std::string>{}
                : std::set<std::string>{name + "/uninstall.lnk", name + "/" + name + ".lnk"};
        // An empty expected set also proves that nothing was written anywhere else on the drive.
        EXPECT_EQ(linksOnTheDrive(wizard), expected);
    }
}
