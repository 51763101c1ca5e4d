/*
 * Tests PathMapping, which turns Windows paths on C: into host paths below a drive_c folder and
 * host paths back into Windows form. toHost matches each existing part to its spelling on disk
 * regardless of case, folds separators, "." and "..", and drops trailing dots and spaces from
 * names. It throws PathError with a reason for anything that would leave the drive or is not a
 * plain local name. toWindows gives an empty string for host paths outside the drive. The fixture
 * builds a fresh temporary tree for each test, so the links and files are there before any mapping
 * is made.
 */
#include "machine/PathMapping.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using zrv::PathError;
using zrv::PathMapping;

namespace {

// drive/ with a few folders, a link that stays on the drive, one that leaves it
// and one that leads nowhere; outside/ beside it holds a secret.
class PathMappingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        fs::create_directories(drive() / "Program Files" / "zorva");
        fs::create_directories(drive() / "WINDOWS" / "system32");
        fs::create_directories(outside());
        std::ofstream(drive() / "Program Files" / "zorva" / "icon.ico") << "icon";
        std::ofstream(outside() / "secret") << "secret";
        fs::create_directory_symlink("WINDOWS", drive() / "win");
        fs::create_directory_symlink(outside(), drive() / "out");
        // The relative target resolves from drive_c to outside/missing, which SetUp never creates.
        fs::create_directory_symlink("../outside/missing", drive() / "nowhere");
    }

    fs::path base() const { return fs::path(m_dir.path().toStdString()); }
    fs::path drive() const { return base() / "drive_c"; }
    fs::path outside() const { return base() / "outside"; }
    // Each call builds a new mapping over the same drive, so no test shares mapping state.
    PathMapping mapping() const { return PathMapping(drive()); }

private:
    QTemporaryDir m_dir;
};

TEST_F(PathMappingTest, MapsWindowsPathsBelowTheDrive)
{
    // The expectations show: existing parts take their on-disk spelling while parts not on disk
    // keep their given case; a trailing separator is dropped; "." and ".." are folded by name;
    // "zorva. " loses its trailing dot and space; the win link is kept by its own name rather than
    // resolved; and "out\.." is accepted because the path comes back onto the drive.
    struct Case
    {
        const char* windowsPath;
        const char* relative; // below drive_c
    } cases[] = {
        {"C:\\Program Files\\zorva\\icon.ico", "Program Files/zorva/icon.ico"},
        {"c:/program files/ZORVA/ICON.ICO", "Program Files/zorva/icon.ico"},
        {"C:\\windows\\System32\\New Folder\\File.TXT", "WINDOWS/system32/New Folder/File.TXT"},
        {"c:\\WINDOWS\\system32\\", "WINDOWS/system32"},
        {"C:", ""},
        {"C:\\", ""},
        {"c:/", ""},
        {"C:\\\\windows//system32", "WINDOWS/system32"},
        {"C:\\windows\\.\\system32\\..\\Temp", "WINDOWS/Temp"},
        {"C:\\new\\..\\Program Files", "Program Files"},
        {"C:\\Program Files\\zorva. \\icon.ico", "Program Files/zorva/icon.ico"},
        {"C:\\WIN\\SYSTEM32", "win/system32"},
        {"C:\\out\\..\\WINDOWS", "WINDOWS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowsPath);
        // An empty relative part stands for the drive folder itself, as with "C:" and "C:\".
        const fs::path expected = *c.relative ? drive() / c.relative : drive();
        EXPECT_EQ(mapping().toHost(QString::fromUtf8(c.windowsPath)), expected);
    }
}

TEST_F(PathMappingTest, RefusesPathsThatLeaveTheDrive)
{
    // The reason is matched as a substring of the message; windowsPath is a QString so that one
    // case can hold an embedded NUL.
    struct Case
    {
        QString windowsPath;
        const char* reason; // a part of the message
    } cases[] = {
        {"C:\\..\\outside\\secret", "climbs above C:\\"},
        {"C:\\WINDOWS\\..\\..\\outside", "climbs above C:\\"},
        {"/etc/passwd", "host path"},
        {"D:\\data", "drive D: is not on this machine"},
        {"d:", "drive D: is not on this machine"},
        {"\\\\server\\share\\file", "network"},
        {"//server/share", "network"},
        {"\\\\?\\C:\\WINDOWS", "network"},
        {"WINDOWS\\system32", "relative"},
        {"\\WINDOWS", "relative"},
        {"", "relative"},
        {"C:WINDOWS", "current folder"},
        {QStringLiteral("C:\\WINDOWS") + QChar(0) + QStringLiteral("\\x"), "NUL"},
        {"C:\\con", "device"},
        {"C:\\WINDOWS\\Nul.txt", "device"},
        {"C:\\lpt1 ", "device"},
        {"C:\\a<b", "character"},
        {"C:\\a:stream", "character"},
        {"C:\\...", "not a valid name"},
        {"C:\\ \\x", "empty"},
        {"C:\\out\\secret", "leads outside"},
        {"C:\\OUT", "leads outside"},
        {"C:\\nowhere\\file", "leads nowhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowsPath.toStdString());
        try {
            const fs::path mapped = mapping().toHost(c.windowsPath);
            // Any path that maps at all is a failure, whatever it mapped to.
            ADD_FAILURE() << "mapped to " << mapped;
        } catch (const PathError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

TEST_F(PathMappingTest, GivesTheWindowsFormOfHostPaths)
{
    fs::create_directories(base() / "drives");
    // A drives/C: link to drive_c must also be read as the drive, so paths through it take Windows
    // form too.
    fs::create_directory_symlink("../drive_c", base() / "drives" / "C:");
    struct Case
    {
        fs::path host;
        const char* windowsPath;
    } cases[] = {
        {drive(), "C:\\"},
        {drive() / "", "C:\\"},
        {drive() / "Program Files" / "zorva", "C:\\Program Files\\zorva"},
        {drive() / "Program Files" / "zorva" / "", "C:\\Program Files\\zorva"},
        {drive() / "WINDOWS" / "." / "system32", "C:\\WINDOWS\\system32"},
        {drive() / "not yet" / "made", "C:\\not yet\\made"},
        {base() / "drives" / "C:" / "Program Files", "C:\\Program Files"},
        {base() / "drives" / "C:", "C:\\"},
        {drive() / "..", ""},
        {drive() / ".." / "outside", ""},
        {drive() / "out", ""},
        {drive() / "out" / "secret", ""},
        {"/etc", ""},
    };
    // Trailing separators and "." parts are dropped, paths not yet made still map, and anything
    // outside the drive, including through the out link, gives an empty string.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.string());
        EXPECT_EQ(mapping().toWindows(c.host).toStdString(), c.windowsPath);
    }
}

TEST_F(PathMappingTest, ReverseMappingUsesTheSpellingOnDisk)
{
    const PathMapping map = mapping();
    // The lower-case input resolves to the names on disk, so turning it back gives their spelling,
    // not the one typed.
    EXPECT_EQ(map.toWindows(map.toHost("c:\\program files\\ZORVA")), "C:\\Program Files\\zorva");
}

} // namespace
