// The small services of the update engine: URL cache clearing, the installation
// folder from the registry, folder creation and destination placeholders.

#include "AppPath.h"
#include "FileInstaller.h"
#include "ReleaseDestination.h"
#include "UrlCacheClearing.h"
#include "VersionEngineFixture.h"
#include "net/UrlCache.h"

namespace zrv::test {
namespace {

// clearUrlCache deletes only entries of Normal type whose URL contains the given text with the
// same letter case. It returns the deleted URLs, and here they come back in the order they were
// recorded.
TEST_F(VersionEngineTest, ClearUrlCacheDeletesNormalEntriesWhoseUrlHoldsTheTextExactly)
{
    {
        // The braces end this UrlCache's lifetime before clearUrlCache and the later reading open
        // the machine's cache.
        UrlCache cache(m_machine.machine());
        cache.record(
            {QStringLiteral("http://a.example/app/oi_setup.xml"), {}, UrlCacheType::Normal, {}});
        // Normal combined with Sticky still counts as Normal. The query string after the name
        // shows that the text may appear anywhere in the URL, not only at its end.
        cache.record({QStringLiteral("https://b.example/other/oi_setup.xml?x=1"),
                      {},
                      UrlCacheType::Normal | UrlCacheType::Sticky,
                      {}});
        // This copy differs only in letter case, so it survives the clearing.
        cache.record(
            {QStringLiteral("http://a.example/app/OI_SETUP.XML"), {}, UrlCacheType::Normal, {}});
        // This Cookie entry holds the text but is not of Normal type, so it is kept.
        cache.record(
            {QStringLiteral("Cookie:user@a.example/oi_setup.xml"), {}, UrlCacheType::Cookie, {}});
        // This UrlHistory entry is kept for the same reason.
        cache.record({QStringLiteral("Visited: http://a.example/oi_setup.xml"),
                      {},
                      UrlCacheType::UrlHistory,
                      {}});
    }
    EXPECT_EQ(clearUrlCache(QStringLiteral("oi_setup.xml")),
              (QStringList{"http://a.example/app/oi_setup.xml",
                           "https://b.example/other/oi_setup.xml?x=1"}));
    // The test reads the remaining URLs through a fresh UrlCache and expects them in recording
    // order.
    QStringList left;
    for (const UrlCacheEntry& entry : UrlCache(m_machine.machine()).entries())
        left.append(entry.url);
    EXPECT_EQ(left, (QStringList{"http://a.example/app/OI_SETUP.XML",
                                 "Cookie:user@a.example/oi_setup.xml",
                                 "Visited: http://a.example/oi_setup.xml"}));
    // A second run finds nothing left to delete and returns an empty list.
    EXPECT_TRUE(clearUrlCache(QStringLiteral("oi_setup.xml")).isEmpty());
}

// The first checkVersion leaves a cache record for the descriptor. The request count of 2 shows
// that the second check still reached the server instead of stopping at that record.
TEST_F(VersionEngineTest, AClearedDescriptorIsFetchedFromTheServerAgain)
{
    // The published and local descriptors are identical, so the check sees no change.
    publish(QStringLiteral("<setup/>"));
    writeLocal(QStringLiteral("<setup/>"));
    VersionEngine engine(viewProvider());
    engine.checkVersion(location(), QStringLiteral("FREE"), QStringLiteral("english"));
    bool recorded = false;
    // The first check must leave an entry whose URL ends in oi_setup.xml.
    for (const UrlCacheEntry& entry : UrlCache(m_machine.machine()).entries())
        recorded = recorded || entry.url.endsWith(QLatin1String("oi_setup.xml"));
    EXPECT_TRUE(recorded);
    engine.checkVersion(location(), QStringLiteral("FREE"), QStringLiteral("english"));
    EXPECT_EQ(m_server.requestCount(), 2);
}

// Each case is one registry setup paired with the value appPath must return after readAppPath.
struct AppPathCase
{
    const char* name;
    // The cases run in sequence against the same registry, so each one overwrites or deletes the
    // Path value the previous case left.
    std::function<void(RegistryStore&)> store;
    QString expected;
};

TEST_F(VersionEngineTest, AppPathReadsTheRecordedFolderAsText)
{
    const QString key = QStringLiteral("Software\\Zorva");
    const QList<AppPathCase> cases = {
        {"text",
         [&](RegistryStore&) {
             setKeyValue(HKEY_CURRENT_USER, key, QStringLiteral("Path"), AppFolder);
         },
         AppFolder},
        {"trailing zero",
         [&](RegistryStore& r) {
             // The stored string ends in a zero character, and the expected value lacks it.
             r.setValue(HKEY_CURRENT_USER, key,
                        RegValue::string(QStringLiteral("Path"), AppFolder + QChar(0)));
         },
         AppFolder},
        {"double word",
         [&](RegistryStore& r) {
             // A double-word value of 42 is read back as the text "42".
             r.setValue(HKEY_CURRENT_USER, key, RegValue::dword(QStringLiteral("Path"), 42));
         },
         QStringLiteral("42")},
        {"missing",
         [&](RegistryStore& r) { r.deleteValue(HKEY_CURRENT_USER, key, QStringLiteral("Path")); },
         QString()},
    };
    // The missing case runs after Path held a value, so readAppPath must reset appPath to empty
    // rather than keep the earlier folder.
    for (const AppPathCase& c : cases) {
        c.store(m_machine.machine().registry());
        readAppPath();
        EXPECT_EQ(appPath(), c.expected) << c.name;
    }
}

TEST_F(VersionEngineTest, MakePathCreatesEveryMissingFolderOfItsOwnPath)
{
    // An empty path is refused.
    EXPECT_FALSE(FileInstaller::makePath(QString()));
    // A trailing backslash is accepted.
    EXPECT_TRUE(FileInstaller::makePath(QStringLiteral("C:\\Program Files\\Zorva\\")));
    // All three nested folders are missing and get created by one call. Drive C maps to drive_c
    // under the machine root.
    EXPECT_TRUE(FileInstaller::makePath(QStringLiteral("C:\\one\\two\\three")));
    EXPECT_TRUE(
        std::filesystem::is_directory(m_machine.root() / "drive_c" / "one" / "two" / "three"));
    // A lower-case drive letter maps to the same drive_c folder.
    EXPECT_TRUE(FileInstaller::makePath(QStringLiteral("c:\\other\\")));
    EXPECT_TRUE(std::filesystem::is_directory(m_machine.root() / "drive_c" / "other"));
    // Only the folders named in this call's own path are created.
    EXPECT_FALSE(std::filesystem::exists(m_machine.root() / "drive_c" / "other" / "two"));
    // A path that climbs above the drive with ".." fails and creates nothing outside the machine
    // root.
    EXPECT_FALSE(FileInstaller::makePath(QStringLiteral("C:\\..\\..\\escape\\")));
    EXPECT_FALSE(std::filesystem::exists(m_machine.root().parent_path() / "escape"));
}

TEST_F(VersionEngineTest, PlaceholdersAreReplacedEveryTimeWithLetterCaseCounting)
{
    const FileInstaller installer(AppFolder);
    // The expected system folder is the machine's windir followed by \SYSTEM32.
    const QString system = m_machine.machine().environmentVariable(QStringLiteral("windir")) +
                           QStringLiteral("\\SYSTEM32");
    // Every occurrence of [APP_PATH] is replaced. A lower-case placeholder is left as typed, and
    // text without a placeholder passes unchanged.
    const struct
    {
        QString destination;
        QString expected;
    } cases[] = {
        {QStringLiteral("[OS_SYSTEM]\\"), system + u'\\'},
        {QStringLiteral("[APP_PATH]"), AppFolder},
        {QStringLiteral("[APP_PATH]sub\\[APP_PATH]"),
         AppFolder + QStringLiteral("sub\\") + AppFolder},
        {QStringLiteral("[app_path]"), QStringLiteral("[app_path]")},
        {QStringLiteral("C:\\fixed\\"), QStringLiteral("C:\\fixed\\")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(installer.replacePlaceholders(c.destination), c.expected)
            << c.destination.toStdString();
    // With an empty installation folder, [APP_PATH] becomes empty text.
    EXPECT_EQ(FileInstaller(QString()).replacePlaceholders(QStringLiteral("[APP_PATH]")),
              QString());
    // The folder gets SYSTEM32 appended when the second argument is "Windows_NT" and SYSTEM
    // appended when it is empty.
    EXPECT_EQ(releaseSystemFolder(QStringLiteral("C:\\WINDOWS"), QStringLiteral("Windows_NT")),
              QStringLiteral("C:\\WINDOWS\\SYSTEM32"));
    EXPECT_EQ(releaseSystemFolder(QStringLiteral("C:\\WINDOWS"), QString()),
              QStringLiteral("C:\\WINDOWS\\SYSTEM"));
}

} // namespace
} // namespace zrv::test
