/*
 * Tests UrlCache, a database file of entries holding a URL, an optional local copy, type flags and
 * an access time. record adds an entry or refreshes one with the same URL in place. deleteEntry
 * removes by exact URL, and deleteNormalEntriesContaining removes Normal entries whose URL
 * contains a text, along with their copies inside the cache folder. Separate UrlCache objects on
 * one file act as separate connections that see each other's writes, while UrlCache::of shares one
 * per machine. Each test works in its own QTemporaryDir.
 */
#include "machine/Machine.h"
#include "net/UrlCache.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace zrv;

namespace {

class UrlCacheTest : public ::testing::Test
{
protected:
    // Every UrlCache made from this path opens the same file, which is how the tests reopen the
    // cache or add a second connection.
    std::filesystem::path database() const
    {
        return m_dir.filePath(QStringLiteral("urlcache.db")).toStdString();
    }

    // Lists the URLs in the order entries() returns them.
    static QStringList urls(const UrlCache& cache)
    {
        QStringList result;
        for (const UrlCacheEntry& entry : cache.entries())
            result << entry.url;
        return result;
    }

    // Creates the parent folders and an empty file; a failed open is reported but the path is
    // returned anyway, so calls can be chained.
    static std::filesystem::path touch(const std::filesystem::path& file)
    {
        std::filesystem::create_directories(file.parent_path());
        QFile f(QString::fromStdString(file.string()));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return file;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(UrlCacheTest, EntriesKeepTheirOrderTypeAndTime)
{
    UrlCache cache(database());
    // A fixed UTC time, so the comparison after reopening is exact.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1100000000000, Qt::UTC);
    cache.record({QStringLiteral("http://a/oi_setup.xml"), {}, UrlCacheType::Normal, when});
    cache.record({QStringLiteral("Cookie:jo@a/"), {}, UrlCacheType::Cookie, {}});
    cache.record({QStringLiteral("http://b/x.dll"), {}, UrlCacheType::Normal, {}});
    // Recording a URL again refreshes it in place.
    cache.record({QStringLiteral("http://a/oi_setup.xml"),
                  {},
                  UrlCacheType::Normal | UrlCacheType::Sticky,
                  when});

    // Reading through a new UrlCache shows the entries reached the file; the repeated URL keeps
    // its first position but takes the new type.
    const QList<UrlCacheEntry> entries = UrlCache(database()).entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].url, "http://a/oi_setup.xml");
    EXPECT_EQ(entries[0].type, UrlCacheType::Normal | UrlCacheType::Sticky);
    EXPECT_EQ(entries[0].accessed, when);
    EXPECT_EQ(entries[1].type, UrlCacheType::Cookie);
    // The entry recorded with an empty time comes back with a valid one.
    EXPECT_TRUE(entries[2].accessed.isValid());
}

TEST_F(UrlCacheTest, DeletesByExactUrl)
{
    UrlCache cache(database());
    for (const char* url :
         {"http://a/oi_setup.xml", "http://a/OI_SETUP.XML", "http://a/oi_setup.xml?x"})
        cache.record({QString::fromLatin1(url), {}, UrlCacheType::Normal, {}});
    // Matching is exact and case-sensitive: the second call finds nothing, a prefix is no match,
    // and the upper-case and query variants survive.
    EXPECT_TRUE(cache.deleteEntry(QStringLiteral("http://a/oi_setup.xml")));
    EXPECT_FALSE(cache.deleteEntry(QStringLiteral("http://a/oi_setup.xml")));
    EXPECT_FALSE(cache.deleteEntry(QStringLiteral("http://a/")));
    EXPECT_EQ(urls(UrlCache(database())),
              QStringList({"http://a/OI_SETUP.XML", "http://a/oi_setup.xml?x"}));
}

TEST_F(UrlCacheTest, DeletingRemovesOnlyCopiesInsideTheCacheFolder)
{
    UrlCache cache(database());
    const auto inside = touch(cache.folder() / "a" / "x.dll");
    const auto outside = touch(m_dir.filePath(QStringLiteral("installed/x.dll")).toStdString());
    // This path starts inside the cache folder, but ".." leads to the same file as outside.
    const auto sneaky = cache.folder() / ".." / "installed" / "x.dll";
    cache.record({QStringLiteral("http://a/in"), inside, UrlCacheType::Normal, {}});
    cache.record({QStringLiteral("http://a/out"), outside, UrlCacheType::Normal, {}});
    cache.record({QStringLiteral("http://a/sneaky"), sneaky, UrlCacheType::Normal, {}});

    EXPECT_EQ(cache.entries().value(0).localFile, inside);
    EXPECT_TRUE(cache.deleteEntry(QStringLiteral("http://a/in")));
    // Entries whose copies lie outside the cache folder are still deleted, but their files are
    // kept.
    EXPECT_TRUE(cache.deleteEntry(QStringLiteral("http://a/out")));
    EXPECT_TRUE(cache.deleteEntry(QStringLiteral("http://a/sneaky")));
    EXPECT_FALSE(std::filesystem::exists(inside));
    EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST_F(UrlCacheTest, DeletesTheNormalEntriesThatContainATextExactly)
{
    UrlCache cache(database());
    const auto copy = touch(cache.folder() / "x.dll");
    const struct
    {
        const char* url;
        std::uint32_t type;
    } recorded[] = {
        {"http://a/app/oi_setup.xml", UrlCacheType::Normal},
        {"http://b/OI_SETUP.XML", UrlCacheType::Normal},
        {"Cookie:jo@a/oi_setup.xml", UrlCacheType::Cookie},
        {"https://c/oi_setup.xml?v=1", UrlCacheType::Normal | UrlCacheType::Sticky},
        {"http://a/files/a*b[1]?.dll", UrlCacheType::Normal},
        {"http://a/files/aXb1Y.dll", UrlCacheType::Normal},
        {"http://a/x.dll", UrlCacheType::Normal},
    };
    for (const auto& r : recorded)
        cache.record({QString::fromLatin1(r.url),
                      std::strcmp(r.url, "http://a/x.dll") == 0 ? copy : std::filesystem::path(),
                      r.type,
                      {}});
    const struct
    {
        QString text;
        QStringList deleted;
    } cases[] = {
        {QStringLiteral("oi_setup.xml"),
         {"http://a/app/oi_setup.xml", "https://c/oi_setup.xml?v=1"}},
        {QStringLiteral("oi_setup.xml"), {}},
        // Wild cards of a pattern language are letters like any other.
        {QStringLiteral("a*b[1]?"), {"http://a/files/a*b[1]?.dll"}},
        // Shorter than the index's grams, and a text in no URL.
        {QStringLiteral("x."), {"http://a/x.dll"}},
        {QStringLiteral("nowhere"), {}},
    };
    // The rows run in order on one cache, so the repeated "oi_setup.xml" finds nothing left. The
    // upper-case URL survives because matching is case-sensitive, the cookie survives because it
    // is not Normal, and the Sticky entry goes because it also has Normal set.
    for (const auto& c : cases)
        EXPECT_EQ(cache.deleteNormalEntriesContaining(c.text), c.deleted) << c.text.toStdString();
    // The copy inside the cache folder is removed with its entry.
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(urls(UrlCache(database())),
              QStringList({"http://b/OI_SETUP.XML", "Cookie:jo@a/oi_setup.xml",
                           "http://a/files/aXb1Y.dll"}));
}

TEST_F(UrlCacheTest, WhatAnotherConnectionChangesIsSeenByTheNextDeletion)
{
    UrlCache cache(database());
    cache.record({QStringLiteral("http://a/x.dll"), {}, UrlCacheType::Normal, {}});
    // This first search runs before the other connection writes; the next one must see y.dll added
    // and x.dll now a cookie, which keeps it.
    EXPECT_TRUE(cache.deleteNormalEntriesContaining(QStringLiteral("y.dll")).isEmpty());
    // As another process of the machine would: a URL added, one changed to a cookie.
    UrlCache other(database());
    other.record({QStringLiteral("http://b/y.dll"), {}, UrlCacheType::Normal, {}});
    other.record({QStringLiteral("http://a/x.dll"), {}, UrlCacheType::Cookie, {}});
    EXPECT_EQ(cache.deleteNormalEntriesContaining(QStringLiteral(".dll")),
              QStringList({"http://b/y.dll"}));
}

TEST_F(UrlCacheTest, AProcessKeepsOneIndexOpenForItsMachine)
{
    const std::unique_ptr<Machine> firstMachine =
        Machine::create(m_dir.filePath(QStringLiteral("first")).toStdString());
    const std::unique_ptr<Machine> secondMachine =
        Machine::create(m_dir.filePath(QStringLiteral("second")).toStdString());
    const Machine& first = *firstMachine;
    const Machine& second = *secondMachine;
    // of gives one shared object per machine, so a second call returns the same pointer.
    const std::shared_ptr<UrlCache> cache = UrlCache::of(first);
    EXPECT_EQ(UrlCache::of(first), cache);
    cache->record({QStringLiteral("http://a/x.dll"), {}, UrlCacheType::Normal, {}});
    // Another machine gets its own index; the first one's entries stay where they are.
    EXPECT_NE(UrlCache::of(second), cache);
    EXPECT_TRUE(UrlCache::of(second)->entries().isEmpty());
    EXPECT_EQ(urls(*UrlCache::of(first)), QStringList({"http://a/x.dll"}));

    // A machine made afresh where one was removed has a cache of its own.
    for (const char* file : {"urlcache.db", "urlcache.db-wal", "urlcache.db-shm"})
        std::filesystem::remove(first.root() / file);
    UrlCache(first.root() / "urlcache.db")
        .record({QStringLiteral("http://b/y.dll"), {}, UrlCacheType::Normal, {}});
    // UrlCache::of must show the new file's entries, not those of the one removed.
    EXPECT_EQ(urls(*UrlCache::of(first)), QStringList({"http://b/y.dll"}));
}

TEST_F(UrlCacheTest, SeveralWritersLoseNothing)
{
    constexpr int kWriters = 4;
    constexpr int kEach = 100;
    // Creating the database here first means the threads only open an existing file.
    UrlCache{database()}; // created once, as a machine does
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([this, w] {
            // One connection per writer, as each process has its own.
            UrlCache cache(database());
            for (int i = 0; i < kEach; ++i)
                cache.record(
                    {QStringLiteral("http://h/%1/%2").arg(w).arg(i), {}, UrlCacheType::Normal, {}});
        });
    }
    for (auto& writer : writers)
        writer.join();
    // 4 writers times 100 records gives 400 distinct URLs, all of which must be present.
    EXPECT_EQ(UrlCache(database()).entries().size(), kWriters * kEach);
}

TEST_F(UrlCacheTest, AFileThatIsNotADatabaseIsRefused)
{
    QFile file(QString::fromStdString(database().string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are no database, so the constructor must throw std::runtime_error instead
    // of opening the file.
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_THROW(UrlCache{database()}, std::runtime_error);
}
