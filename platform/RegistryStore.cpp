#include "RegistryStore.h"

#include <QtEndian>

#include <sqlite3.h>

#include <array>
#include <mutex>

namespace zrv {

// ---------------------------------------------------------------- RegValue

RegValue RegValue::string(const QString& name, const QString& text)
{
    RegValue value{name, REG_SZ, QByteArray((text.size() + 1) * 2, '\0')};
    qToLittleEndian<char16_t>(text.utf16(), text.size(), value.data.data());
    return value;
}

RegValue RegValue::dword(const QString& name, std::uint32_t number)
{
    RegValue value{name, REG_DWORD, QByteArray(4, '\0')};
    qToLittleEndian<std::uint32_t>(number, value.data.data());
    return value;
}

QString RegValue::characters() const
{
    QString text(data.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(data.constData(), text.size(), text.data());
    return text;
}

QString RegValue::text() const
{
    QString all = characters();
    const qsizetype zero = all.indexOf(QChar(u'\0'));
    return zero < 0 ? all : all.left(zero);
}

std::uint32_t RegValue::number() const
{
    std::array<char, 4> bytes{};
    std::copy_n(data.constData(), std::min<qsizetype>(data.size(), 4), bytes.begin());
    return qFromLittleEndian<std::uint32_t>(bytes.data());
}

// ---------------------------------------------------------------- KeyPath

namespace {

struct RootName
{
    std::uint32_t root;
    const char16_t* longName;
    const char16_t* shortName;
};

constexpr std::array<RootName, 4> kRootNames{{
    {HKEY_CLASSES_ROOT, u"HKEY_CLASSES_ROOT", u"HKCR"},
    {HKEY_CURRENT_USER, u"HKEY_CURRENT_USER", u"HKCU"},
    {HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE", u"HKLM"},
    {HKEY_USERS, u"HKEY_USERS", u"HKU"},
}};

} // namespace

bool KeyPath::parse(const QString& fullPath, KeyPath& out)
{
    const qsizetype slash = fullPath.indexOf(u'\\');
    const QStringView rootText = QStringView(fullPath).left(slash < 0 ? fullPath.size() : slash);
    for (const RootName& name : kRootNames) {
        if (rootText.compare(QStringView(name.longName), Qt::CaseInsensitive) == 0 ||
            rootText.compare(QStringView(name.shortName), Qt::CaseInsensitive) == 0) {
            out.root = name.root;
            out.path = slash < 0 ? QString() : fullPath.mid(slash + 1);
            return true;
        }
    }
    return false;
}

QString KeyPath::rootName(std::uint32_t root)
{
    for (const RootName& name : kRootNames) {
        if (name.root == root)
            return QString::fromUtf16(name.longName);
    }
    return {};
}

QString KeyPath::fullName() const
{
    QString relative = path;
    if (relative.endsWith(u'\\'))
        relative.chop(1);
    return relative.isEmpty() ? rootName(root) : rootName(root) + u'\\' + relative;
}

// ---------------------------------------------------------------- the store

namespace {

// Marks the file as ours, so that another program's database is never taken for one.
constexpr int kApplicationId = 0x5A525652; // "ZRVR"
constexpr int kSchemaVersion = 1;
// Long enough for any other process's write transaction to finish.
constexpr int kBusyTimeoutMs = 10000;

constexpr const char* kSchema = R"(
CREATE TABLE keys(
    id INTEGER PRIMARY KEY,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL,
    upath TEXT NOT NULL UNIQUE);
CREATE INDEX keys_by_parent ON keys(parent, upath);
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
    (4, 1, 'SOFTWARE', 'HKEY_LOCAL_MACHINE\SOFTWARE'),
    (5, 4, 'Classes', 'HKEY_LOCAL_MACHINE\SOFTWARE\CLASSES');
PRAGMA application_id = 1515345490;
PRAGMA user_version = 1;
)";
static_assert(kApplicationId == 1515345490);

// The cached statements, prepared once per connection.
enum class Sql {
    Begin,
    Commit,
    FindKey,
    InsertKey,
    ChildKeys,
    SetValueByPath,
    SetValue,
    QueryValue,
    DeleteValue,
    KeyValues,
    DeleteTreeValues,
    DeleteTreeKeys,
    DeleteKeyValues,
    Count
};

constexpr std::array<const char*, static_cast<std::size_t>(Sql::Count)> kSql{
    "BEGIN IMMEDIATE",
    "COMMIT",
    "SELECT id FROM keys WHERE upath = ?1",
    "INSERT INTO keys(parent, name, upath) VALUES(?1, ?2, ?3)",
    "SELECT name FROM keys WHERE parent = ?1 ORDER BY upath",
    "INSERT INTO vals(key, name, uname, type, data) SELECT id, ?2, ?3, ?4, ?5 FROM keys "
    "WHERE upath = ?1 ON CONFLICT(key, uname) DO UPDATE SET type = excluded.type, "
    "data = excluded.data",
    "INSERT INTO vals(key, name, uname, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key, uname) DO UPDATE SET type = excluded.type, data = excluded.data",
    "SELECT v.type, v.data, v.name FROM keys k JOIN vals v ON v.key = k.id "
    "WHERE k.upath = ?1 AND v.uname = ?2",
    "DELETE FROM vals WHERE key = (SELECT id FROM keys WHERE upath = ?1) AND uname = ?2",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id",
    // A key's descendants are the upaths between "KEY\" and "KEY]" (']' follows '\').
    "DELETE FROM vals WHERE key IN (SELECT id FROM keys WHERE upath = ?1 OR "
    "(upath > ?2 AND upath < ?3))",
    "DELETE FROM keys WHERE (?1 IS NOT NULL AND upath = ?1) OR (upath > ?2 AND upath < ?3)",
    "DELETE FROM vals WHERE key = ?1",
};

// Upper-cases one UTF-16 unit at a time, as the platform's name comparison does.
QString upperName(const QString& name)
{
    QString upper = name;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

// A key given by root and path, resolved to the names below its hive.
struct Location
{
    QString upath;            // the upper-cased full path, the lookup key
    QStringList names;        // as given, below the hive
    QStringList prefixUpaths; // upath of the hive and of each ancestor, outermost first
};

long locate(std::uint32_t root, const QString& path, Location& out)
{
    const QString hive = KeyPath::rootName(root == HKEY_CLASSES_ROOT ? HKEY_LOCAL_MACHINE : root);
    if (hive.isEmpty())
        return ERROR_INVALID_HANDLE;
    QStringList names;
    if (root == HKEY_CLASSES_ROOT)
        names = {QStringLiteral("SOFTWARE"), QStringLiteral("Classes")};
    QString relative = path;
    if (relative.startsWith(u'\\'))
        return ERROR_BAD_PATHNAME;
    if (relative.endsWith(u'\\'))
        relative.chop(1);
    if (!relative.isEmpty()) {
        for (const QString& name : relative.split(u'\\')) {
            if (name.isEmpty() || name.contains(QChar(u'\0')))
                return ERROR_BAD_PATHNAME;
            names.append(name);
        }
    }
    out.upath = hive;
    out.prefixUpaths = {out.upath};
    for (const QString& name : names) {
        out.upath += u'\\' + upperName(name);
        out.prefixUpaths.append(out.upath);
    }
    out.prefixUpaths.removeLast();
    out.names = std::move(names);
    return ERROR_SUCCESS;
}

// Deleting these would take the classes root away with them.
bool holdsClassesRoot(const Location& location)
{
    return location.upath == QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE") ||
           location.upath == QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\CLASSES");
}

// The SQLite connection with its cached statements.
class Connection
{
public:
    std::filesystem::path file;
    sqlite3* db = nullptr;
    std::recursive_mutex mutex;
    int depth = 0; // nesting of transactions; only the outermost one talks to SQLite

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close_v2(db);
    }

    [[noreturn]] void fail(const char* what) const
    {
        const QString message = QStringLiteral("The registry database %1 cannot be used: %2")
                                    .arg(QString::fromStdString(file.string()),
                                         QString::fromUtf8(db ? sqlite3_errmsg(db) : what));
        throw RegistryError(message.toStdString());
    }

    void exec(const char* sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }

    int pragmaNumber(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail(sql);
        const int rc = sqlite3_step(statement);
        const int number = rc == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
        sqlite3_finalize(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(sql);
        return number;
    }

    sqlite3_stmt* statement(Sql which)
    {
        sqlite3_stmt*& slot = m_statements[static_cast<std::size_t>(which)];
        if (!slot &&
            sqlite3_prepare_v3(db, kSql[static_cast<std::size_t>(which)], -1,
                               SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK)
            fail("prepare");
        return slot;
    }

    void rollback()
    {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

private:
    std::array<sqlite3_stmt*, static_cast<std::size_t>(Sql::Count)> m_statements{};
};

// One use of a cached statement: binds, steps, and resets it when done.
class Query
{
public:
    Query(Connection& d, Sql which) : m_d(d), m_statement(d.statement(which)) {}
    ~Query()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int index, const QString& text)
    {
        check(sqlite3_bind_text16(m_statement, index, text.utf16(),
                                  static_cast<int>(text.size() * 2), SQLITE_TRANSIENT));
        return *this;
    }
    Query& bind(int index, qint64 number)
    {
        check(sqlite3_bind_int64(m_statement, index, number));
        return *this;
    }
    Query& bind(int index, const QByteArray& bytes)
    {
        // A zero-length blob, not NULL, for empty data.
        check(sqlite3_bind_blob(m_statement, index, bytes.constData() ? bytes.constData() : "",
                                static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Query& bindNull(int index)
    {
        check(sqlite3_bind_null(m_statement, index));
        return *this;
    }

    bool next()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            m_d.fail("step");
        return false;
    }
    int run()
    {
        while (next()) {
        }
        return sqlite3_changes(m_d.db);
    }

    qint64 number(int column) const { return sqlite3_column_int64(m_statement, column); }
    QString text(int column) const
    {
        const void* chars = sqlite3_column_text16(m_statement, column);
        const int bytes = sqlite3_column_bytes16(m_statement, column);
        return QString::fromUtf16(static_cast<const char16_t*>(chars), bytes / 2);
    }
    QByteArray blob(int column) const
    {
        const void* bytes = sqlite3_column_blob(m_statement, column);
        return QByteArray(static_cast<const char*>(bytes),
                          sqlite3_column_bytes(m_statement, column));
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            m_d.fail("bind");
    }

    Connection& m_d;
    sqlite3_stmt* m_statement;
};

// The outermost transaction begins and commits; nested ones join it. Whatever was
// not committed is rolled back, so a failed write leaves nothing behind.
class Transaction
{
public:
    explicit Transaction(Connection& d) : m_d(d), m_outermost(d.depth == 0)
    {
        if (m_outermost)
            Query(d, Sql::Begin).run();
        ++m_d.depth;
    }
    ~Transaction()
    {
        --m_d.depth;
        if (m_outermost && !m_committed)
            m_d.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit()
    {
        if (m_outermost)
            Query(m_d, Sql::Commit).run();
        m_committed = true;
    }

private:
    Connection& m_d;
    bool m_outermost;
    bool m_committed = false;
};

void createSchemaOnce(Connection& d);

void open(Connection& d)
{
    const int rc = sqlite3_open_v2(d.file.c_str(), &d.db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                       SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK)
        d.fail("open");
    sqlite3_busy_timeout(d.db, kBusyTimeoutMs);
    // Reading the header first: a file that is not a database, or not ours, is
    // refused before anything could be written to it.
    const int applicationId = d.pragmaNumber("PRAGMA application_id");
    if (applicationId != 0 && applicationId != kApplicationId)
        throw RegistryError(QStringLiteral("%1 is not a registry database")
                                .arg(QString::fromStdString(d.file.string()))
                                .toStdString());
    d.exec("PRAGMA journal_mode = WAL");
    d.exec("PRAGMA synchronous = NORMAL");
    if (applicationId == 0)
        createSchemaOnce(d);
    if (d.pragmaNumber("PRAGMA user_version") > kSchemaVersion)
        throw RegistryError(QStringLiteral("%1 was written by a newer version")
                                .arg(QString::fromStdString(d.file.string()))
                                .toStdString());
}

void createSchemaOnce(Connection& d)
{
    Transaction transaction(d);
    // Another process may have created it meanwhile; an empty file is a new database,
    // anything else without our mark belongs to some other program.
    if (d.pragmaNumber("PRAGMA application_id") == kApplicationId)
        return;
    if (d.pragmaNumber("SELECT count(*) FROM sqlite_master") != 0)
        throw RegistryError(QStringLiteral("%1 is not a registry database")
                                .arg(QString::fromStdString(d.file.string()))
                                .toStdString());
    d.exec(kSchema);
    transaction.commit();
}

qint64 findKey(Connection& d, const QString& upath)
{
    Query query(d, Sql::FindKey);
    query.bind(1, upath);
    return query.next() ? query.number(0) : 0;
}

qint64 createKeyRows(Connection& d, const Location& location)
{
    if (const qint64 existing = findKey(d, location.upath))
        return existing;
    // Walk up to the nearest existing ancestor (the hive at worst), then create down.
    qsizetype level = location.prefixUpaths.size() - 1;
    qint64 parent = 0;
    while ((parent = findKey(d, location.prefixUpaths[level])) == 0)
        --level;
    for (qsizetype i = level; i < location.names.size(); ++i) {
        const QString& upath =
            i + 1 < location.prefixUpaths.size() ? location.prefixUpaths[i + 1] : location.upath;
        Query(d, Sql::InsertKey).bind(1, parent).bind(2, location.names[i]).bind(3, upath).run();
        parent = sqlite3_last_insert_rowid(d.db);
    }
    return parent;
}

bool writeValueAt(Connection& d, const Location& location, const RegValue& value)
{
    return Query(d, Sql::SetValueByPath)
               .bind(1, location.upath)
               .bind(2, value.name)
               .bind(3, upperName(value.name))
               .bind(4, static_cast<qint64>(value.type))
               .bind(5, value.data)
               .run() > 0;
}

void writeValue(Connection& d, qint64 key, const RegValue& value)
{
    Query(d, Sql::SetValue)
        .bind(1, key)
        .bind(2, value.name)
        .bind(3, upperName(value.name))
        .bind(4, static_cast<qint64>(value.type))
        .bind(5, value.data)
        .run();
}

} // namespace

struct RegistryStore::Impl : Connection
{
};

RegistryStore::RegistryStore(const std::filesystem::path& databaseFile)
    : d(std::make_unique<Impl>())
{
    d->file = databaseFile;
    open(*d);
}

RegistryStore::~RegistryStore() = default;

long RegistryStore::createKey(std::uint32_t root, const QString& path)
{
    Location location;
    if (const long status = locate(root, path, location))
        return status;
    std::lock_guard lock(d->mutex);
    Transaction transaction(*d);
    createKeyRows(*d, location);
    transaction.commit();
    return ERROR_SUCCESS;
}

long RegistryStore::openKey(std::uint32_t root, const QString& path) const
{
    Location location;
    if (const long status = locate(root, path, location))
        return status;
    std::lock_guard lock(d->mutex);
    return findKey(*d, location.upath) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

long RegistryStore::setValue(std::uint32_t root, const QString& path, const RegValue& value)
{
    Location location;
    if (const long status = locate(root, path, location))
        return status;
    std::lock_guard lock(d->mutex);
    Transaction transaction(*d);
    if (!writeValueAt(*d, location, value))
        return ERROR_FILE_NOT_FOUND;
    transaction.commit();
    return ERROR_SUCCESS;
}

long RegistryStore::createKeyAndSetValue(std::uint32_t root, const QString& path,
                                         const RegValue& value)
{
    Location location;
    if (const long status = locate(root, path, location))
        return status;
    std::lock_guard lock(d->mutex);
    Transaction transaction(*d);
    // The key usually exists: one statement finds it and writes the value.
    if (!writeValueAt(*d, location, value))
        writeValue(*d, createKeyRows(*d, location), value);
    transaction.commit();
    return ERROR_SUCCESS;
}

long RegistryStore::queryValue(std::uint32_t root, const QString& path, const QString& name,
                               RegValue& out) const
{
    Location location;
    if (const long status = locate(root, path, location))
        return status;
    std::lock_guard lock(d->mutex);
    Query query(*d, Sql::QueryValue);
    query.bind(1, location.upath).bind(2, upperName(name));
    if (!query.next())
        return ERROR_FILE_NOT_FOUND;
    out.name = query.text(2);
    out.type = static_cast<std::uint32_t>(query.number(0));
    out.data = query.blob(1);
    return ERROR_SUCCESS;
}

long RegistryStore::deleteValue(std::uint32_t root, const QString& path, const QString& name)
{
    Location location;
    if (const long status = locate(root, path, location))
        return status;
    std::lock_guard lock(d->mutex);
    Transaction transaction(*d);
    if (Query(*d, Sql::DeleteValue).bind(1, location.upath).bind(2, upperName(name)).run() == 0)
        return ERROR_FILE_NOT_FOUND;
    transaction.commit();
    return ERROR_SUCCESS;
}

long RegistryStore::deleteTree(std::uint32_t root, const QString& path)
{
    Location location;
    if (const long status = locate(root, path, location))
        return status;
    // A root itself stays; only what it holds goes.
    const bool isRoot = path.isEmpty();
    if (!isRoot && holdsClassesRoot(location))
        return ERROR_ACCESS_DENIED;
    std::lock_guard lock(d->mutex);
    Transaction transaction(*d);
    const qint64 key = findKey(*d, location.upath);
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    if (isRoot)
        Query(*d, Sql::DeleteKeyValues).bind(1, key).run();
    for (const Sql sql : {Sql::DeleteTreeValues, Sql::DeleteTreeKeys}) {
        Query query(*d, sql);
        query.bind(2, location.upath + u'\\').bind(3, location.upath + u']');
        if (isRoot)
            query.bindNull(1);
        else
            query.bind(1, location.upath);
        query.run();
    }
    transaction.commit();
    return ERROR_SUCCESS;
}

long RegistryStore::enumKeys(std::uint32_t root, const QString& path, QStringList& out) const
{
    Location location;
    if (const long status = locate(root, path, location))
        return status;
    std::lock_guard lock(d->mutex);
    const qint64 key = findKey(*d, location.upath);
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    out.clear();
    Query query(*d, Sql::ChildKeys);
    query.bind(1, key);
    while (query.next())
        out.append(query.text(0));
    return ERROR_SUCCESS;
}

long RegistryStore::enumValues(std::uint32_t root, const QString& path,
                               QList<RegValue>& out) const
{
    Location location;
    if (const long status = locate(root, path, location))
        return status;
    std::lock_guard lock(d->mutex);
    const qint64 key = findKey(*d, location.upath);
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    out.clear();
    Query query(*d, Sql::KeyValues);
    query.bind(1, key);
    while (query.next())
        out.append(RegValue{query.text(0), static_cast<std::uint32_t>(query.number(1)),
                            query.blob(2)});
    return ERROR_SUCCESS;
}

void RegistryStore::transaction(const std::function<void()>& work)
{
    std::lock_guard lock(d->mutex);
    Transaction transaction(*d);
    work();
    transaction.commit();
}

} // namespace zrv
