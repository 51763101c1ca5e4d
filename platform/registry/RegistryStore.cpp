#include "registry/RegistryStore.h"

#include "registry/RegistryStoreFile.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringTokenizer>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <sqlite3.h>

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

// ---------------------------------------------------------------- limits

QString RegistryLimits::text()
{
    return QStringLiteral("a key name has at most %1 characters, a key at most %2 levels below "
                          "its hive, a value name at most %3 characters")
        .arg(KeyNameLength)
        .arg(KeyDepth)
        .arg(ValueNameLength);
}

// ---------------------------------------------------------------- the store

namespace {

// The cached statements, prepared once per connection.
enum class Sql {
    Begin,
    BeginRead,
    Commit,
    Rollback,
    FindChild,
    InsertKey,
    ChildKeys,
    SetValue,
    QueryValue,
    DeleteValue,
    KeyValues,
    DeleteTreeValues,
    DeleteTreeKeys,
    DataVersion,
    Count
};

// A key and everything below it, by id.
#define ZRV_KEY_TREE                                                                               \
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "                                             \
    "SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) "

constexpr std::array<const char*, static_cast<std::size_t>(Sql::Count)> kSql{
    "BEGIN IMMEDIATE",
    "BEGIN",
    "COMMIT",
    "ROLLBACK",
    "SELECT id FROM keys WHERE parent = ?1 AND uname = ?2",
    "INSERT INTO keys(parent, name, uname) VALUES(?1, ?2, ?3)",
    "SELECT name, id FROM keys WHERE parent = ?1 ORDER BY uname",
    "INSERT INTO vals(key, name, uname, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key, uname) DO UPDATE SET type = excluded.type, data = excluded.data",
    "SELECT type, data, name FROM vals WHERE key = ?1 AND uname = ?2",
    "DELETE FROM vals WHERE key = ?1 AND uname = ?2",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id",
    ZRV_KEY_TREE "DELETE FROM vals WHERE key IN tree",
    // ?2 is a key that stays: a root keeps itself when what it holds goes.
    ZRV_KEY_TREE "DELETE FROM keys WHERE id IN tree AND id <> ?2",
    "PRAGMA data_version",
};

#undef ZRV_KEY_TREE

// Upper-cases one UTF-16 unit at a time, as the platform's name comparison does.
QString upperName(const QString& name)
{
    QString upper = name;
    for (QChar& c : upper) {
        const char16_t unit = c.unicode();
        // ASCII, as most names are, needs no look-up in the case tables.
        if (unit < 0x80)
            c = unit >= u'a' && unit <= u'z' ? QChar(unit - 0x20) : c;
        else
            c = c.toUpper();
    }
    return upper;
}

// A key given by root and path: the names below the root's own key.
struct Location
{
    qint64 top = 0;         // the root's key: a hive, or the classes key for HKCR
    qsizetype topDepth = 0; // levels of that key below its hive
    QString path;           // the names as given, without a trailing "\"
    QString upath;          // upper-cased: the lookup keys, and the key's entry in the id cache
    qsizetype levels = 0;   // names in path

    // Split only where a key is walked or made: a known key's id needs neither.
    QStringList names() const { return levels ? path.split(u'\\') : QStringList(); }
    QStringList unames() const { return levels ? upath.split(u'\\') : QStringList(); }
};

long locate(std::uint32_t root, const QString& path, Location& out)
{
    switch (root) {
    case HKEY_LOCAL_MACHINE:
        out.top = registry::MachineHive;
        break;
    case HKEY_CURRENT_USER:
        out.top = registry::UserHive;
        break;
    case HKEY_USERS:
        out.top = registry::UsersHive;
        break;
    case HKEY_CLASSES_ROOT:
        out.top = registry::MachineClasses;
        out.topDepth = 2;
        break;
    default:
        return ERROR_INVALID_HANDLE;
    }
    QString relative = path;
    if (relative.startsWith(u'\\'))
        return ERROR_BAD_PATHNAME;
    if (relative.endsWith(u'\\'))
        relative.chop(1);
    if (relative.isEmpty())
        return ERROR_SUCCESS;
    // An empty name, or a zero in one, is refused.
    out.levels = 1;
    char16_t previous = 0;
    for (const QChar c : std::as_const(relative)) {
        if (c == u'\0' || (c == u'\\' && previous == u'\\'))
            return ERROR_BAD_PATHNAME;
        out.levels += c == u'\\';
        previous = c.unicode();
    }
    if (previous == u'\\')
        return ERROR_BAD_PATHNAME;
    out.upath = upperName(relative);
    out.path = std::move(relative);
    return ERROR_SUCCESS;
}

// A key that may be created: within the platform's limits.
long checkNewKey(const Location& location)
{
    if (location.topDepth + location.levels > RegistryLimits::KeyDepth)
        return ERROR_INVALID_PARAMETER;
    for (QStringView name : QStringView(location.path).tokenize(u'\\')) {
        if (name.size() > RegistryLimits::KeyNameLength)
            return ERROR_INVALID_PARAMETER;
    }
    return ERROR_SUCCESS;
}

long checkValueName(const RegValue& value)
{
    return value.name.size() > RegistryLimits::ValueNameLength ? ERROR_INVALID_PARAMETER
                                                               : ERROR_SUCCESS;
}

// Deleting these would take the classes root away with them.
bool holdsClassesRoot(const Location& location)
{
    const QStringList unames = location.unames();
    return location.top == registry::MachineHive && !unames.isEmpty() && unames.size() <= 2 &&
           unames[0] == u"SOFTWARE" && (unames.size() == 1 || unames[1] == u"CLASSES");
}

// The SQLite connection with its statements, each prepared once, when first used: a
// short-lived program (regsvr32) compiles only the few it runs.
class Connection
{
public:
    std::recursive_mutex mutex;
    int depth = 0; // nesting of transactions; only the outermost one talks to SQLite

    // The ids of keys by root key and upper-cased path, as this connection found or made
    // them. They hold only while the file has no commit from another connection (another
    // process): each outermost transaction compares the file's data version and drops
    // them all when it moved. A deletion here, and a write rolled back, drop them too.
    QHash<std::pair<qint64, QString>, qint64> keyIds;
    qint64 keyIdsVersion = -1;

    // The file's data version as this connection's read of it began: any commit moves
    // it, this connection's own too.
    qint64 dataVersion() const
    {
        unsigned int version = 0;
        if (sqlite3_file_control(db(), "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
            fail("data version");
        return version;
    }
    // Keeps the key ids only when nothing moved since they were taken.
    bool checkKeyIds()
    {
        const qint64 version = dataVersion();
        if (version == keyIdsVersion)
            return true;
        keyIds.clear();
        keyIdsVersion = version;
        return false;
    }

    Connection(std::filesystem::path databaseFile, RegistryStore::Open mode)
        : m_file(std::move(databaseFile)), m_db(registry::openDatabase(m_file, mode))
    {
        // Prepared now, so that a rollback, which must not fail, finds it ready.
        statement(Sql::Rollback);
    }

    sqlite3* db() const { return m_db.get(); }
    const std::filesystem::path& file() const { return m_file; }
    [[noreturn]] void fail(const char* what) const { registry::fail(db(), m_file, what); }
    // Under the mutex, as every use of the connection.
    sqlite3_stmt* statement(Sql which)
    {
        sqlite3_stmt*& statement = m_statements.list[static_cast<std::size_t>(which)];
        if (!statement &&
            sqlite3_prepare_v3(db(), kSql[static_cast<std::size_t>(which)], -1,
                               SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            fail("prepare");
        return statement;
    }

    // Never throws: it runs where a failure is already on its way to the caller.
    void rollback()
    {
        if (sqlite3_get_autocommit(db()))
            return;
        sqlite3_stmt* rollback = statement(Sql::Rollback);
        sqlite3_step(rollback);
        sqlite3_reset(rollback);
    }

private:
    struct Close
    {
        void operator()(sqlite3* db) const { registry::closeDatabase(db); }
    };
    struct Statements
    {
        std::array<sqlite3_stmt*, kSql.size()> list{};
        Statements() = default;
        Statements(const Statements&) = delete;
        Statements& operator=(const Statements&) = delete;
        ~Statements()
        {
            for (sqlite3_stmt* statement : list)
                sqlite3_finalize(statement);
        }
    };

    const std::filesystem::path m_file;
    const std::unique_ptr<sqlite3, Close> m_db;
    Statements m_statements; // finalized before the connection closes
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

    // Names travel as UTF-8 both ways: the database's own text encoding, which SQLite
    // keeps byte for byte, whereas its UTF-16 conversion turns U+FFFE and U+FFFF into
    // U+FFFD, so that such a name would not read back as it was written.
    Query& bind(int index, const QString& text)
    {
        const QByteArray& utf8 = m_texts.at(std::size_t(index)) = text.toUtf8();
        check(sqlite3_bind_text(m_statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                                SQLITE_STATIC));
        return *this;
    }
    Query& bind(int index, qint64 number)
    {
        check(sqlite3_bind_int64(m_statement, index, number));
        return *this;
    }
    Query& bind(int index, const QByteArray& bytes)
    {
        const QByteArray& kept = m_blobs.at(std::size_t(index)) = bytes;
        // A zero-length blob, not NULL, for empty data.
        check(sqlite3_bind_blob(m_statement, index, kept.constData() ? kept.constData() : "",
                                static_cast<int>(kept.size()), SQLITE_STATIC));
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
        return sqlite3_changes(m_d.db());
    }

    qint64 number(int column) const { return sqlite3_column_int64(m_statement, column); }
    QString text(int column) const
    {
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        const QByteArrayView bytes(chars, sqlite3_column_bytes(m_statement, column));
        // Every character as stored: a name may begin with U+FEFF, which fromUtf8 would drop.
        if (!bytes.startsWith("\xEF\xBB\xBF"))
            return QString::fromUtf8(bytes);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        return decoder(bytes);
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
    // What the statement is bound to, by parameter index, kept until it is reset.
    std::array<QByteArray, 6> m_texts;
    std::array<QByteArray, 6> m_blobs;
};

// The outermost transaction begins and commits; nested ones join it. Whatever was
// not committed is rolled back, so a failed write leaves nothing behind. A read takes
// several statements, one a level; its transaction lets them see one state of the file.
class Transaction
{
public:
    enum Kind { Write, Read };

    explicit Transaction(Connection& d, Kind kind = Write)
        : m_d(d), m_kind(kind), m_outermost(d.depth == 0)
    {
        if (m_outermost) {
            Query(d, kind == Write ? Sql::Begin : Sql::BeginRead).run();
            // BEGIN IMMEDIATE begins the read of the file; a deferred BEGIN waits for this.
            if (kind == Read)
                Query(d, Sql::DataVersion).run();
            d.checkKeyIds();
        }
        ++m_d.depth;
    }
    ~Transaction()
    {
        --m_d.depth;
        if (m_outermost && !m_committed) {
            m_d.rollback();
            // Keys it made are gone again.
            if (m_kind == Write)
                m_d.keyIds.clear();
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit()
    {
        if (m_outermost) {
            Query(m_d, Sql::Commit).run();
            // The ids hold for the file as this commit left it.
            m_d.keyIdsVersion = m_d.dataVersion();
        }
        m_committed = true;
    }

private:
    Connection& m_d;
    Kind m_kind;
    bool m_outermost;
    bool m_committed = false;
};

qint64 findChild(Connection& d, qint64 parent, const QString& uname)
{
    Query query(d, Sql::FindChild);
    query.bind(1, parent).bind(2, uname);
    return query.next() ? query.number(0) : 0;
}

// How far down the location's keys exist: the deepest one found and its level.
struct Found
{
    qint64 key;
    qsizetype levels;
};

Found walk(Connection& d, const Location& location)
{
    const auto known = d.keyIds.constFind({location.top, location.upath});
    if (known != d.keyIds.cend())
        return {*known, location.levels};
    Found found{location.top, 0};
    for (const QString& uname : location.unames()) {
        const qint64 child = findChild(d, found.key, uname);
        if (!child)
            break;
        found = {child, found.levels + 1};
    }
    if (found.levels == location.levels && found.levels > 0)
        d.keyIds.insert({location.top, location.upath}, found.key);
    return found;
}

// The key's id; 0 when it does not exist.
qint64 findKey(Connection& d, const Location& location)
{
    const Found found = walk(d, location);
    return found.levels == location.levels ? found.key : 0;
}

qint64 createKeyRows(Connection& d, const Location& location)
{
    Found found = walk(d, location);
    if (found.levels == location.levels)
        return found.key;
    const QStringList names = location.names();
    const QStringList unames = location.unames();
    for (qsizetype level = found.levels; level < location.levels; ++level) {
        Query(d, Sql::InsertKey)
            .bind(1, found.key)
            .bind(2, names[level])
            .bind(3, unames[level])
            .run();
        found.key = sqlite3_last_insert_rowid(d.db());
    }
    d.keyIds.insert({location.top, location.upath}, found.key);
    return found.key;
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

enum class Statements { One, Several };

// Runs read(key) on the existing key in a read transaction; ERROR_FILE_NOT_FOUND when
// the key does not exist. A read of one statement on a key whose id is known runs on
// its own, as SQLite's own transaction, and holds when the file has not moved since.
template <class Read>
long readExistingKey(Connection& d, std::uint32_t root, const QString& path, Statements statements,
                     Read read)
{
    Location location;
    if (const long status = locate(root, path, location))
        return status;
    std::lock_guard lock(d.mutex);
    if (statements == Statements::One && d.depth == 0) {
        const auto known = d.keyIds.constFind({location.top, location.upath});
        if (known != d.keyIds.cend()) {
            const long status = read(*known);
            if (d.checkKeyIds())
                return status;
        }
    }
    Transaction transaction(d, Transaction::Read);
    const qint64 key = findKey(d, location);
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    return read(key);
}

} // namespace

struct RegistryStore::Impl : Connection
{
    using Connection::Connection;

    std::function<bool()> machineHiveReadOnly;

    bool refusesMachineWrites()
    {
        std::lock_guard lock(mutex);
        return machineHiveReadOnly && machineHiveReadOnly();
    }
    long checkWritable(const Location& location)
    {
        const bool machineHive =
            location.top == registry::MachineHive || location.top == registry::MachineClasses;
        return machineHive && refusesMachineWrites() ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
    }
    // Where a write goes: the key, in a hive that takes writes.
    long locateForWrite(std::uint32_t root, const QString& path, Location& location)
    {
        if (const long status = locate(root, path, location))
            return status;
        return checkWritable(location);
    }
    // Runs work() in a write transaction, committed when it succeeds.
    template <class Work> long write(Work work)
    {
        std::lock_guard lock(mutex);
        Transaction transaction(*this);
        const long status = work();
        if (status == ERROR_SUCCESS)
            transaction.commit();
        return status;
    }
};

RegistryStore::RegistryStore(const std::filesystem::path& databaseFile, Open mode)
    : d(std::make_unique<Impl>(databaseFile, mode))
{
}

RegistryStore::~RegistryStore() = default;

namespace {
std::atomic<RegistryChangeObserver*> changeObserver{nullptr};
} // namespace

void RegistryStore::setChangeObserver(RegistryChangeObserver* observer)
{
    changeObserver = observer;
}

// The observer reads what the write will replace through the store's own calls, so it
// is told before the write takes the store's lock.
bool RegistryStore::observeKeyCreation(std::uint32_t root, const QString& path) const
{
    RegistryChangeObserver* observer = changeObserver;
    if (!observer)
        return true;
    const QStringList names = path.split(u'\\', Qt::SkipEmptyParts);
    QString prefix;
    for (const QString& name : names) {
        prefix = prefix.isEmpty() ? name : prefix + u'\\' + name;
        if (openKey(root, prefix) != ERROR_SUCCESS)
            return observer->keyCreating(root, prefix);
    }
    return true;
}

bool RegistryStore::observeValueChange(std::uint32_t root, const QString& path, const QString& name,
                                       const RegValue* fresh) const
{
    RegistryChangeObserver* observer = changeObserver;
    if (!observer)
        return true;
    RegValue old;
    const bool existed = queryValue(root, path, name, old) == ERROR_SUCCESS;
    if (!existed && !fresh)
        return true;
    return observer->valueChanging(root, path, name, existed ? &old : nullptr, fresh);
}

bool RegistryStore::observeTreeDeletion(std::uint32_t root, const QString& path) const
{
    RegistryChangeObserver* observer = changeObserver;
    if (!observer)
        return true;
    RegistryTree tree;
    if (visitTree(root, path, [&tree](const QStringList& names, const QList<RegValue>& values) {
            tree.append({names, values});
        }) != ERROR_SUCCESS)
        return true;
    return observer->treeDeleting(root, path, tree);
}

long RegistryStore::createKey(std::uint32_t root, const QString& path)
{
    Location location;
    if (const long status = d->locateForWrite(root, path, location))
        return status;
    if (const long status = checkNewKey(location))
        return status;
    if (!observeKeyCreation(root, path))
        return ERROR_WRITE_FAULT;
    return d->write([&]() -> long {
        createKeyRows(*d, location);
        return ERROR_SUCCESS;
    });
}

long RegistryStore::openKey(std::uint32_t root, const QString& path) const
{
    Location location;
    if (const long status = locate(root, path, location))
        return status;
    std::lock_guard lock(d->mutex);
    Transaction transaction(*d, Transaction::Read);
    return findKey(*d, location) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

long RegistryStore::setValue(std::uint32_t root, const QString& path, const RegValue& value)
{
    Location location;
    if (const long status = d->locateForWrite(root, path, location))
        return status;
    if (const long status = checkValueName(value))
        return status;
    if (openKey(root, path) == ERROR_SUCCESS && !observeValueChange(root, path, value.name, &value))
        return ERROR_WRITE_FAULT;
    return d->write([&]() -> long {
        const qint64 key = findKey(*d, location);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        writeValue(*d, key, value);
        return ERROR_SUCCESS;
    });
}

long RegistryStore::createKeyAndSetValue(std::uint32_t root, const QString& path,
                                         const RegValue& value)
{
    Location location;
    if (const long status = d->locateForWrite(root, path, location))
        return status;
    if (const long status = checkNewKey(location))
        return status;
    if (const long status = checkValueName(value))
        return status;
    if (!observeKeyCreation(root, path) || !observeValueChange(root, path, value.name, &value))
        return ERROR_WRITE_FAULT;
    return d->write([&]() -> long {
        writeValue(*d, createKeyRows(*d, location), value);
        return ERROR_SUCCESS;
    });
}

long RegistryStore::queryValue(std::uint32_t root, const QString& path, const QString& name,
                               RegValue& out) const
{
    const QString uname = upperName(name);
    RegValue found;
    const long status = readExistingKey(*d, root, path, Statements::One, [&](qint64 key) {
        Query query(*d, Sql::QueryValue);
        query.bind(1, key).bind(2, uname);
        if (!query.next())
            return ERROR_FILE_NOT_FOUND;
        found = RegValue{query.text(2), static_cast<std::uint32_t>(query.number(0)), query.blob(1)};
        return ERROR_SUCCESS;
    });
    if (status == ERROR_SUCCESS)
        out = std::move(found);
    return status;
}

long RegistryStore::deleteValue(std::uint32_t root, const QString& path, const QString& name)
{
    Location location;
    if (const long status = d->locateForWrite(root, path, location))
        return status;
    if (!observeValueChange(root, path, name, nullptr))
        return ERROR_WRITE_FAULT;
    return d->write([&]() -> long {
        const qint64 key = findKey(*d, location);
        if (!key || Query(*d, Sql::DeleteValue).bind(1, key).bind(2, upperName(name)).run() == 0)
            return ERROR_FILE_NOT_FOUND;
        return ERROR_SUCCESS;
    });
}

long RegistryStore::deleteTree(std::uint32_t root, const QString& path)
{
    Location location;
    if (const long status = d->locateForWrite(root, path, location))
        return status;
    // A root itself stays; only what it holds goes.
    const bool isRoot = location.levels == 0;
    if (!isRoot && holdsClassesRoot(location))
        return ERROR_ACCESS_DENIED;
    if (!observeTreeDeletion(root, path))
        return ERROR_WRITE_FAULT;
    return d->write([&]() -> long {
        const qint64 key = findKey(*d, location);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        d->keyIds.clear();
        Query(*d, Sql::DeleteTreeValues).bind(1, key).run();
        Query(*d, Sql::DeleteTreeKeys).bind(1, key).bind(2, isRoot ? key : qint64(0)).run();
        return ERROR_SUCCESS;
    });
}

long RegistryStore::enumKeys(std::uint32_t root, const QString& path, QStringList& out) const
{
    return readExistingKey(*d, root, path, Statements::Several, [&](qint64 key) {
        out.clear();
        Query query(*d, Sql::ChildKeys);
        query.bind(1, key);
        while (query.next())
            out.append(query.text(0));
        return ERROR_SUCCESS;
    });
}

namespace {

void readValues(Connection& d, qint64 key, QList<RegValue>& out)
{
    out.clear();
    Query query(d, Sql::KeyValues);
    query.bind(1, key);
    while (query.next())
        out.append(
            RegValue{query.text(0), static_cast<std::uint32_t>(query.number(1)), query.blob(2)});
}

// The key, then each key below it in name order, by id: no path is looked up again.
void visitKey(Connection& d, qint64 key, QStringList& names,
              const RegistryStore::TreeVisitor& visit)
{
    QList<RegValue> values;
    readValues(d, key, values);
    visit(names, values);
    // The statement is shared: the children are read whole before going down.
    QList<std::pair<QString, qint64>> children;
    {
        Query query(d, Sql::ChildKeys);
        query.bind(1, key);
        while (query.next())
            children.append({query.text(0), query.number(1)});
    }
    for (const auto& [name, id] : children) {
        names.append(name);
        visitKey(d, id, names, visit);
        names.removeLast();
    }
}

} // namespace

long RegistryStore::enumValues(std::uint32_t root, const QString& path, QList<RegValue>& out) const
{
    return readExistingKey(*d, root, path, Statements::Several, [&](qint64 key) {
        readValues(*d, key, out);
        return ERROR_SUCCESS;
    });
}

long RegistryStore::visitTree(std::uint32_t root, const QString& path,
                              const TreeVisitor& visit) const
{
    return readExistingKey(*d, root, path, Statements::Several, [&](qint64 key) {
        QStringList names;
        visitKey(*d, key, names, visit);
        return ERROR_SUCCESS;
    });
}

void RegistryStore::setMachineHiveReadOnly(std::function<bool()> readOnly)
{
    std::lock_guard lock(d->mutex);
    d->machineHiveReadOnly = std::move(readOnly);
}

bool RegistryStore::isMachineHiveReadOnly() const
{
    return d->refusesMachineWrites();
}

void RegistryStore::transaction(const std::function<void()>& work)
{
    d->write([&]() -> long {
        work();
        return ERROR_SUCCESS;
    });
}

void RegistryStore::checkIntegrity()
{
    std::lock_guard lock(d->mutex);
    registry::checkIntegrity(d->db(), d->file());
}

bool RegistryStore::forgetOldPages()
{
    std::lock_guard lock(d->mutex);
    int logFrames = -1;
    int moved = -1;
    return sqlite3_wal_checkpoint_v2(d->db(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames,
                                     &moved) == SQLITE_OK &&
           logFrames == 0;
}

} // namespace zrv
