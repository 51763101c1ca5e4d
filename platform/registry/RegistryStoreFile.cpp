#include "registry/RegistryStoreFile.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zrv::registry {
namespace {

// Marks the file as ours, so that another program's database is never taken for one.
constexpr std::uint32_t kApplicationId = 0x5A525652; // "ZRVR"
constexpr int kLayoutVersion = 2;
// Long enough for any other process's write transaction to finish.
constexpr int kBusyTimeoutMs = 10000;

// Each key holds its own name only, so that a key costs what its name costs whatever
// its depth; its path is found level by level through (parent, uname).
constexpr const char* kKeysTable = R"(
CREATE TABLE keys(
    id INTEGER PRIMARY KEY,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL,
    uname TEXT NOT NULL,
    UNIQUE(parent, uname));
)";

constexpr const char* kOtherTables = R"(
CREATE TABLE vals(
    id INTEGER PRIMARY KEY,
    key INTEGER NOT NULL,
    name TEXT NOT NULL,
    uname TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, uname));
INSERT INTO keys VALUES
    (1, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),
    (2, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),
    (3, 0, 'HKEY_USERS', 'HKEY_USERS'),
    (4, 1, 'SOFTWARE', 'SOFTWARE'),
    (5, 4, 'Classes', 'CLASSES');
PRAGMA application_id = 1515345490;
PRAGMA user_version = 2;
)";
static_assert(kApplicationId == 1515345490 && kLayoutVersion == 2);

// Layout 1 kept each key's whole upper-cased path, so that a deep key cost the square
// of its depth; the name below the parent's path is what the new layout keeps. Runs
// after the old table is renamed keys1 and the new one is made.
constexpr const char* kKeysFromLayout1 = R"(
INSERT INTO keys SELECT k.id, k.parent, k.name,
    CASE WHEN k.parent = 0 THEN k.upath ELSE substr(k.upath, length(p.upath) + 2) END
    FROM keys1 k LEFT JOIN keys1 p ON p.id = k.parent;
DROP TABLE keys1;
PRAGMA user_version = 2;
)";

const char* const kWhatToDo = "Restore it from a copy, or move it aside and run \"zrv-machine "
                              "init\" for a new, empty registry.";

QString fileName(const std::filesystem::path& file)
{
    return QString::fromStdString(file.string());
}

RegistryError damaged(const std::filesystem::path& file, const QString& finding)
{
    return RegistryError(QStringLiteral("The registry database %1 is damaged (%2). %3")
                             .arg(fileName(file), finding, QLatin1String(kWhatToDo))
                             .toStdString());
}

enum class FileKind { Missing, Empty, NotADatabase, Foreign, Ours };

// What the file is, from its header alone: SQLite never sees a file that is not ours.
FileKind identify(const std::filesystem::path& file)
{
    QFile in(fileName(file));
    if (!in.exists())
        return FileKind::Missing;
    if (!in.open(QIODevice::ReadOnly))
        throw RegistryError(QStringLiteral("The registry database %1 cannot be read: %2")
                                .arg(fileName(file), in.errorString())
                                .toStdString());
    const QByteArray header = in.read(100);
    if (header.isEmpty())
        return FileKind::Empty;
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return FileKind::NotADatabase;
    return qFromBigEndian<std::uint32_t>(header.constData() + 68) == kApplicationId
               ? FileKind::Ours
               : FileKind::Foreign;
}

// The registry files this process has open, by device and inode, one entry a
// connection. Closing a descriptor drops every lock the process holds on its file, its
// connections' too; another process's last connection would then take the write-ahead
// log away from under them, and they would never see a later change. So a file that is
// open here is not opened again to read its header.
struct OpenFiles
{
    using FileId = std::pair<dev_t, ino_t>;
    std::mutex mutex;
    std::map<sqlite3*, FileId> connections;

    static std::optional<FileId> idOf(const std::filesystem::path& file)
    {
        struct stat status = {};
        if (::stat(file.c_str(), &status) != 0)
            return std::nullopt;
        return FileId{status.st_dev, status.st_ino};
    }
    // Under the mutex.
    bool holds(const std::filesystem::path& file) const
    {
        const std::optional<FileId> id = idOf(file);
        return id &&
               std::any_of(connections.cbegin(), connections.cend(),
                           [&id](const auto& connection) { return connection.second == *id; });
    }
};

// Never destroyed: connections held by other statics close at exit, after it would be.
OpenFiles& openFiles()
{
    static auto* const files = new OpenFiles;
    return *files;
}

struct CloseDatabase
{
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

Database openFile(const std::filesystem::path& file)
{
    sqlite3* db = nullptr;
    // Never SQLITE_OPEN_CREATE: a file removed meanwhile is not made anew, empty.
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database database(db);
    if (rc != SQLITE_OK)
        fail(db, file, "open");
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return database;
}

void exec(sqlite3* db, const std::filesystem::path& file, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, file, sql);
}

int pragmaNumber(sqlite3* db, const std::filesystem::path& file, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        fail(db, file, sql);
    const int rc = sqlite3_step(statement);
    const int number = rc == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(db, file, sql);
    return number;
}

RegistryError cannotCreate(const std::filesystem::path& file)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    return RegistryError(QStringLiteral("The registry database %1 cannot be created: %2")
                             .arg(fileName(file), reason)
                             .toStdString());
}

struct RemovedAtEnd
{
    const std::string& file;
    ~RemovedAtEnd() { ::unlink(file.c_str()); }
};

// Built under a temporary name and linked into place, so that a registry file is never
// seen half made: an empty or unmarked file at the registry's name is never a new one.
// When another process links its file first, that one stays.
void createWhole(const std::filesystem::path& file)
{
    std::string temporary = file.string() + ".new-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw cannotCreate(file);
    ::close(fd);
    const RemovedAtEnd removal{temporary};
    {
        Database db = openFile(temporary);
        exec(db.get(), file, "PRAGMA journal_mode = WAL");
        exec(db.get(), file,
             (std::string("BEGIN;") + kKeysTable + kOtherTables + "COMMIT;").c_str());
        // Closing checkpoints the log: the file is complete on its own.
        if (sqlite3_close(db.get()) != SQLITE_OK)
            fail(db.get(), file, "close");
        db.release();
    }
    if (::link(temporary.c_str(), file.c_str()) != 0 && errno != EEXIST)
        throw cannotCreate(file);
}

void refuseUnlessOurs(FileKind kind, const std::filesystem::path& file)
{
    switch (kind) {
    case FileKind::Ours:
        return;
    case FileKind::Missing:
        throw RegistryError(QStringLiteral("The registry database %1 does not exist. \"zrv-machine "
                                           "init\" makes a new, empty one.")
                                .arg(fileName(file))
                                .toStdString());
    case FileKind::Empty:
        throw damaged(file, QStringLiteral("the file is empty"));
    case FileKind::NotADatabase:
        throw damaged(file, QStringLiteral("the file does not start as a database does"));
    case FileKind::Foreign:
        throw RegistryError(QStringLiteral("%1 is another program's database, not a registry; it "
                                           "was left as it is. Move it aside and run "
                                           "\"zrv-machine init\" for a new, empty registry.")
                                .arg(fileName(file))
                                .toStdString());
    }
}

void upgrade(sqlite3* db, const std::filesystem::path& file)
{
    exec(db, file, "BEGIN IMMEDIATE");
    try {
        // Another process may have done it meanwhile.
        const int version = pragmaNumber(db, file, "PRAGMA user_version");
        if (version == 1)
            exec(db, file,
                 (std::string("ALTER TABLE keys RENAME TO keys1;") + kKeysTable + kKeysFromLayout1)
                     .c_str());
        else if (version != kLayoutVersion)
            throw damaged(file, QStringLiteral("unknown layout %1").arg(version));
        exec(db, file, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace

sqlite3* openDatabase(const std::filesystem::path& file, RegistryStore::Open mode)
{
    OpenFiles& open = openFiles();
    const std::lock_guard lock(open.mutex);
    FileKind kind = open.holds(file) ? FileKind::Ours : identify(file);
    if (kind == FileKind::Missing && mode == RegistryStore::Open::CreateWhenMissing) {
        createWhole(file);
        kind = identify(file);
    }
    refuseUnlessOurs(kind, file);
    Database db = openFile(file);
    // Ours and already in WAL mode: neither writes anything.
    exec(db.get(), file, "PRAGMA journal_mode = WAL");
    exec(db.get(), file, "PRAGMA synchronous = NORMAL");
    // A deleted value (a stored credential) must not stay readable in the file's free space.
    exec(db.get(), file, "PRAGMA secure_delete = ON");
    const int version = pragmaNumber(db.get(), file, "PRAGMA user_version");
    if (version > kLayoutVersion)
        throw RegistryError(
            QStringLiteral("The registry database %1 was written by a newer version")
                .arg(fileName(file))
                .toStdString());
    if (version < kLayoutVersion)
        upgrade(db.get(), file);
    if (const std::optional<OpenFiles::FileId> id = OpenFiles::idOf(file))
        open.connections.emplace(db.get(), *id);
    return db.release();
}

void closeDatabase(sqlite3* db)
{
    OpenFiles& open = openFiles();
    const std::lock_guard lock(open.mutex);
    open.connections.erase(db);
    sqlite3_close_v2(db);
}

void checkIntegrity(sqlite3* db, const std::filesystem::path& file)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &statement, nullptr) != SQLITE_OK)
        fail(db, file, "integrity_check");
    const int rc = sqlite3_step(statement);
    const QString finding =
        rc == SQLITE_ROW
            ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
            : QString();
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW)
        fail(db, file, "integrity_check");
    if (finding != QLatin1String("ok"))
        throw damaged(file, finding.simplified());
}

void fail(sqlite3* db, const std::filesystem::path& file, const char* what)
{
    const int code = db ? sqlite3_errcode(db) & 0xff : SQLITE_ERROR;
    const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : what);
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        throw damaged(file, message);
    throw RegistryError(QStringLiteral("The registry database %1 cannot be used: %2")
                            .arg(fileName(file), message)
                            .toStdString());
}

} // namespace zrv::registry
