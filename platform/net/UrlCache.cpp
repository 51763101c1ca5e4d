#include "net/UrlCache.h"

#include "machine/Machine.h"
#include "net/UrlCacheIndex.h"

#include <mutex>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace zrv {
namespace {

constexpr int kBusyTimeoutMs = 10000;

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS entries (
    url TEXT NOT NULL PRIMARY KEY,
    local_file TEXT NOT NULL DEFAULT '',
    type INTEGER NOT NULL,
    accessed INTEGER NOT NULL
))";

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    std::error_code ec;
    const auto relative = std::filesystem::weakly_canonical(file, ec).lexically_relative(
        std::filesystem::weakly_canonical(folder, ec));
    return !ec && !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// Which file a path names now: device and inode, zero when there is none.
std::pair<dev_t, ino_t> fileIdentity(const std::filesystem::path& file)
{
    struct stat status = {};
    if (::stat(file.c_str(), &status) != 0)
        return {};
    return {status.st_dev, status.st_ino};
}

} // namespace

struct UrlCache::Impl
{
    std::filesystem::path file;
    std::pair<dev_t, ino_t> identity; // of the database file opened
    sqlite3* db = nullptr;
    std::mutex mutex; // one statement at a time on the connection
    // The normal entries' URLs, kept in step with the database; built on first use.
    UrlCacheIndex index;
    bool indexed = false;
    qint64 indexedVersion = 0; // the database's data version the index reflects

    // Prepared once per connection (by the text's address: each is a literal of this
    // file) and reset after each use: preparing costs as much as running them.
    std::unordered_map<const char*, sqlite3_stmt*> prepared;

    ~Impl()
    {
        for (const auto& [sql, statement] : prepared)
            sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    [[noreturn]] void fail(const char* what) const
    {
        throw std::runtime_error("URL cache " + file.string() + ": " + what + ": " +
                                 (db ? sqlite3_errmsg(db) : "out of memory"));
    }

    void exec(const char* sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }

    std::filesystem::path folder() const { return file.parent_path() / "urlcache"; }
    void removeLocalCopy(const std::filesystem::path& localFile) const;
    void refreshIndex();

    sqlite3_stmt* statement(const char* sql)
    {
        sqlite3_stmt*& statement = prepared[sql];
        if (!statement && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement,
                                             nullptr) != SQLITE_OK) {
            prepared.erase(sql);
            fail("prepare");
        }
        return statement;
    }

    // One use of a prepared statement; its end (and the end of the transaction it
    // opened) comes when it goes out of scope.
    class Statement
    {
    public:
        Statement(Impl& d, const char* sql) : m_d(d), m_stmt(d.statement(sql)) {}
        ~Statement()
        {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        void bind(int index, const QString& text)
        {
            const QByteArray utf8 = text.toUtf8();
            sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                              SQLITE_TRANSIENT);
        }
        void bind(int index, qint64 number) { sqlite3_bind_int64(m_stmt, index, number); }

        bool step()
        {
            const int rc = sqlite3_step(m_stmt);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                m_d.fail("step");
            return rc == SQLITE_ROW;
        }
        QString text(int column) const
        {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)));
        }
        qint64 number(int column) const { return sqlite3_column_int64(m_stmt, column); }

    private:
        Impl& m_d;
        sqlite3_stmt* m_stmt;
    };
};

// Another connection (another process) that changed the database makes the index
// stale; this connection's own changes keep it in step.
void UrlCache::Impl::refreshIndex()
{
    Statement version(*this, "PRAGMA data_version");
    version.step();
    if (indexed && version.number(0) == indexedVersion)
        return;
    index.clear();
    Statement select(*this, "SELECT rowid, url FROM entries WHERE (type & 1) != 0");
    while (select.step())
        index.add(select.number(0), select.text(1));
    indexed = true;
    indexedVersion = version.number(0);
}

void UrlCache::Impl::removeLocalCopy(const std::filesystem::path& localFile) const
{
    // Only a copy inside the cache's own folder is the cache's to delete.
    if (!localFile.empty() && isInside(localFile, folder())) {
        std::error_code ec;
        std::filesystem::remove(localFile, ec);
    }
}

UrlCache::UrlCache(const Machine& machine) : UrlCache(machine.root() / "urlcache.db") {}

UrlCache::UrlCache(const std::filesystem::path& databaseFile) : d(std::make_unique<Impl>())
{
    d->file = databaseFile;
    std::error_code ec;
    std::filesystem::create_directories(databaseFile.parent_path(), ec);
    if (sqlite3_open_v2(databaseFile.c_str(), &d->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        d->fail("open");
    sqlite3_busy_timeout(d->db, kBusyTimeoutMs);
    // Each request opens the index briefly; a checkpoint (and its fsync) at every close
    // would cost more than the request. SQLite checkpoints as the log grows instead.
    sqlite3_db_config(d->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    d->exec("PRAGMA journal_mode = WAL");
    // An index of a cache: losing the last entries to a power cut costs nothing.
    d->exec("PRAGMA synchronous = NORMAL");
    d->exec(kSchema);
    d->identity = fileIdentity(databaseFile);
}

std::shared_ptr<UrlCache> UrlCache::of(const Machine& machine)
{
    static std::mutex mutex;
    static std::shared_ptr<UrlCache> current;
    const std::filesystem::path file = machine.root() / "urlcache.db";
    std::lock_guard lock(mutex);
    // A machine removed and made again at the same place has a new database.
    if (!current || current->d->file != file || current->d->identity != fileIdentity(file))
        current = std::make_shared<UrlCache>(file);
    return current;
}

UrlCache::~UrlCache() = default;

void UrlCache::record(const UrlCacheEntry& entry)
{
    std::lock_guard lock(d->mutex);
    Impl::Statement insert(
        *d, "INSERT INTO entries (url, local_file, type, accessed) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT (url) DO UPDATE SET local_file = ?2, type = ?3, accessed = ?4 "
            "RETURNING rowid");
    insert.bind(1, entry.url);
    insert.bind(2, QString::fromStdString(entry.localFile.string()));
    insert.bind(3, static_cast<qint64>(entry.type));
    const QDateTime accessed =
        entry.accessed.isValid() ? entry.accessed : QDateTime::currentDateTimeUtc();
    insert.bind(4, accessed.toMSecsSinceEpoch());
    if (!insert.step() || !d->indexed)
        return;
    if (entry.type & UrlCacheType::Normal)
        d->index.add(insert.number(0), entry.url);
    else
        d->index.remove(insert.number(0));
}

QList<UrlCacheEntry> UrlCache::entries() const
{
    std::lock_guard lock(d->mutex);
    Impl::Statement select(*d,
                           "SELECT url, local_file, type, accessed FROM entries ORDER BY rowid");
    QList<UrlCacheEntry> result;
    while (select.step()) {
        result.append({select.text(0), select.text(1).toStdString(),
                       static_cast<std::uint32_t>(select.number(2)),
                       QDateTime::fromMSecsSinceEpoch(select.number(3), Qt::UTC)});
    }
    return result;
}

bool UrlCache::deleteEntry(const QString& url)
{
    std::lock_guard lock(d->mutex);
    Impl::Statement remove(*d, "DELETE FROM entries WHERE url = ?1 RETURNING rowid, local_file");
    remove.bind(1, url);
    if (!remove.step())
        return false;
    d->index.remove(remove.number(0));
    d->removeLocalCopy(remove.text(1).toStdString());
    return true;
}

QStringList UrlCache::deleteNormalEntriesContaining(const QString& text)
{
    std::lock_guard lock(d->mutex);
    d->refreshIndex();
    if (d->index.containing(text).isEmpty())
        return {};
    QStringList urls;
    QList<std::filesystem::path> copies;
    d->exec("BEGIN IMMEDIATE");
    try {
        d->refreshIndex(); // another process may have written since
        const QList<qint64> ids = d->index.containing(text);
        for (const qint64 id : ids) {
            Impl::Statement remove(
                *d, "DELETE FROM entries WHERE rowid = ?1 RETURNING url, local_file");
            remove.bind(1, id);
            if (remove.step()) {
                urls.append(remove.text(0));
                copies.append(remove.text(1).toStdString());
            }
        }
        d->exec("COMMIT");
        for (const qint64 id : ids)
            d->index.remove(id);
    } catch (...) {
        sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
        d->indexed = false;
        throw;
    }
    for (const std::filesystem::path& copy : copies)
        d->removeLocalCopy(copy);
    return urls;
}

std::filesystem::path UrlCache::folder() const
{
    return d->folder();
}

} // namespace zrv
