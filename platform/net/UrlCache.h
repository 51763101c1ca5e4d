#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace zrv {

class Machine;

// Entry type flags of the platform's URL cache.
namespace UrlCacheType {
constexpr std::uint32_t Normal = 0x00000001;
constexpr std::uint32_t Sticky = 0x00000004;
constexpr std::uint32_t Cookie = 0x00100000;
constexpr std::uint32_t UrlHistory = 0x00200000;
} // namespace UrlCacheType

struct UrlCacheEntry
{
    QString url;
    std::filesystem::path localFile; // empty when no copy is kept
    std::uint32_t type = UrlCacheType::Normal;
    QDateTime accessed;
};

// The machine's URL cache index: one SQLite database shared by every process of the
// machine. URLs compare exactly (letter case counts). Throws std::runtime_error when
// the database cannot be used. One object may serve several threads.
class UrlCache
{
public:
    // The index of the machine (urlcache.db in its root).
    explicit UrlCache(const Machine& machine);
    explicit UrlCache(const std::filesystem::path& databaseFile);
    // The machine's index, opened once and kept open for the process, so that neither
    // a request nor a clearing pays for opening the database. One machine at a time:
    // asking for another one replaces it.
    static std::shared_ptr<UrlCache> of(const Machine& machine);
    ~UrlCache();
    UrlCache(const UrlCache&) = delete;
    UrlCache& operator=(const UrlCache&) = delete;

    // Adds the entry, or replaces the one with the same URL.
    void record(const UrlCacheEntry& entry);
    // In the order first recorded.
    QList<UrlCacheEntry> entries() const;
    // Removes the entry and its local copy (only a copy inside folder() is ever deleted).
    // False when no entry has that URL.
    bool deleteEntry(const QString& url);
    // Deletes, as deleteEntry does, every normal entry whose URL contains text (letter
    // case counts); returns their URLs in the order first recorded. The URLs are indexed
    // in memory, so that the cost follows the entries found rather than the size of the
    // cache.
    QStringList deleteNormalEntriesContaining(const QString& text);
    // Where local copies of entries belong.
    std::filesystem::path folder() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zrv
