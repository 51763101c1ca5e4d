/*
 * Keeps mail accounts in a SQLite file, one row per address with its country, paying option, token
 * form, a salted password key and a digest HA1. open must succeed before any other call, and it
 * runs the schema when the file's user_version is 0. addAll checks every entry, derives the
 * password keys in parallel threads, then inserts them all in one transaction under m_mutex, so a
 * batch is stored whole or not at all. Lookups normalize the address (trimmed, lower-case) the
 * same way adds do, and verifyPassword holds the lock only while it reads the stored hash.
 */
#include "AccountStore.h"

#include "PasswordHash.h"
#include "ServiceProfile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <future>
#include <sqlite3.h>
#include <vector>

namespace zrv::service {

namespace {

// Setting user_version to 1 in the same script marks the store as set up, so the next open skips
// this schema.
constexpr const char* Schema = R"(
CREATE TABLE accounts(
  address TEXT PRIMARY KEY NOT NULL,
  country TEXT NOT NULL,
  paying INTEGER NOT NULL,
  base64_token INTEGER NOT NULL,
  salt BLOB NOT NULL,
  iterations INTEGER NOT NULL,
  password_key BLOB NOT NULL,
  digest_ha1 BLOB NOT NULL,
  created TEXT NOT NULL DEFAULT (datetime('now')));
PRAGMA user_version = 1;
)";

// One prepared statement, finalized when it goes out of scope.
class Statement
{
public:
    // A failed prepare leaves the statement null; callers test ok() before binding or stepping.
    Statement(sqlite3* db, const char* sql)
    {
        sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    bool ok() const { return m_statement != nullptr; }
    void bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // when bind returns.
        sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, const QByteArray& blob)
    {
        sqlite3_bind_blob(m_statement, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, int number) { sqlite3_bind_int(m_statement, index, number); }
    int step() { return sqlite3_step(m_statement); }
    QString text(int column) const
    {
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)));
    }
    QByteArray blob(int column) const
    {
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                          sqlite3_column_bytes(m_statement, column));
    }
    int number(int column) const { return sqlite3_column_int(m_statement, column); }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// The column order must match AccountColumns: address, country, paying, base64_token.
Account readAccount(const Statement& row)
{
    return Account{row.text(0), row.text(1), row.number(2), row.number(3) != 0};
}

constexpr const char* AccountColumns = "SELECT address, country, paying, base64_token";

} // namespace

AccountStore::~AccountStore()
{
    sqlite3_close(m_db);
}

// On failure stores SQLite's message in error, or a generic text when SQLite gives none, and then
// frees the message.
bool AccountStore::exec(const char* sql, QString* error)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(message ? message : "database error");
    sqlite3_free(message);
    return false;
}

bool AccountStore::open(const QString& file, bool* created, QString* error)
{
    // Checked before opening, because sqlite3_open_v2 with SQLITE_OPEN_CREATE creates a missing
    // file, which would then count as existing.
    const bool existed = QFileInfo::exists(file);
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        *error = QStringLiteral("%1: cannot open the account store").arg(file);
        return false;
    }
    // Only the service's user may read the stored secrets; the WAL files that
    // SQLite creates later take the same mode.
    if (!existed)
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    {
        // A file that SQLite cannot read as a database fails here; a fresh file reports
        // user_version 0 and so counts as created.
        Statement version(m_db, "PRAGMA user_version");
        if (!version.ok() || version.step() != SQLITE_ROW) {
            *error = QStringLiteral("%1: not an account store").arg(file);
            return false;
        }
        *created = version.number(0) == 0;
    }
    // WAL with NORMAL sync: a crash may lose the last sign-ups, never the store.
    if (!exec("PRAGMA journal_mode=WAL", error) || !exec("PRAGMA synchronous=NORMAL", error))
        return false;
    // An existing store returns true here without running Schema.
    return !*created || exec(Schema, error);
}

bool AccountStore::isValidLocalPart(const QString& localPart)
{
    // Allows one to 64 characters of a-z, 0-9, '.', '_', '+' and '-', starting and ending with a
    // letter or digit: "a.b" passes, while ".a" and "a..b" fail.
    static const QRegularExpression pattern(
        QStringLiteral("^[a-z0-9]([a-z0-9._+-]{0,62}[a-z0-9])?$"));
    return pattern.match(localPart).hasMatch() && !localPart.contains(QLatin1String(".."));
}

bool AccountStore::isValidAddress(const QString& address)
{
    static const QRegularExpression domain(
        QStringLiteral("^[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)+$"));
    // Splits at the first '@', so a second '@' lands in the domain and fails its pattern; the
    // domain needs at least one dot, so "user@localhost" is refused.
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    return at > 0 && address.size() <= 254 && isValidLocalPart(address.left(at)) &&
           domain.match(address.mid(at + 1)).hasMatch();
}

bool AccountStore::add(const Account& account, const QByteArray& password, QString* error)
{
    return addAll({NewAccount{account, password}}, error);
}

namespace {

// Normalizes account.address in place (trimmed, lower-case) and returns an empty string when the
// entry is valid, else a message that quotes the address as typed.
QString checkAccount(Account& account, const QByteArray& password)
{
    const QString typed = account.address;
    account.address = typed.trimmed().toLower();
    if (!AccountStore::isValidAddress(account.address))
        return QStringLiteral("\"%1\" is not a valid e-mail address").arg(typed);
    if (!ServiceProfile::countries().contains(account.country))
        return QStringLiteral("unknown country \"%1\" (one of %2)")
            .arg(account.country, ServiceProfile::countries().join(QLatin1String(", ")));
    if (account.payingOption < 0 || account.payingOption > 32767)
        return QStringLiteral("the paying option must be 0 to 32767");
    if (password.isEmpty())
        return QStringLiteral("the password must not be empty");
    return {};
}

} // namespace

bool AccountStore::insert(const Account& account, const QByteArray& ha1, const PasswordHash& hash,
                          QString* error)
{
    Statement insert(m_db, "INSERT INTO accounts(address, country, paying, base64_token, salt, "
                           "iterations, password_key, digest_ha1) VALUES(?,?,?,?,?,?,?,?)");
    if (!insert.ok()) {
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    insert.bind(1, account.address);
    insert.bind(2, account.country);
    insert.bind(3, account.payingOption);
    insert.bind(4, account.base64Token ? 1 : 0);
    insert.bind(5, hash.salt);
    insert.bind(6, hash.iterations);
    insert.bind(7, hash.key);
    insert.bind(8, ha1);
    const int result = insert.step();
    // A primary-key clash means the address exists, also when an earlier row of the same batch
    // added it.
    if (result == SQLITE_CONSTRAINT)
        *error = QStringLiteral("the address %1 is already taken").arg(account.address);
    else if (result != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
    return result == SQLITE_DONE;
}

bool AccountStore::addAll(const QList<NewAccount>& accounts, QString* error)
{
    QList<Account> checked;
    // Taken by value so that checkAccount can normalize the copy; one invalid entry stops the
    // batch before any hashing starts.
    for (NewAccount entry : accounts) {
        *error = checkAccount(entry.account, entry.password);
        if (!error->isEmpty())
            return false;
        checked.append(entry.account);
    }
    // The slow hashes run outside the lock, side by side.
    std::vector<std::future<PasswordHash>> hashes;
    // Each entry hashes with its own iterations in a thread of its own; hashes[i] belongs to
    // checked[i].
    for (const NewAccount& entry : accounts)
        hashes.push_back(
            std::async(std::launch::async, PasswordHash::derive, entry.password, entry.iterations));
    QMutexLocker lock(&m_mutex);
    // IMMEDIATE takes the write lock at once, so no other writer can come between the inserts.
    bool ok = exec("BEGIN IMMEDIATE", error);
    for (qsizetype i = 0; ok && i < checked.size(); ++i) {
        const QByteArray ha1 =
            PasswordHash::digestHa1(checked[i].address.toUtf8(), DigestRealm, accounts[i].password);
        // get() blocks until that entry's hashing thread has finished.
        ok = insert(checked[i], ha1, hashes[size_t(i)].get(), error);
    }
    QString ignored;
    // Any failed insert undoes the whole batch, and the rollback's own error is dropped so that
    // error keeps the cause; the futures left unread wait for their threads when they are
    // destroyed.
    if (!ok)
        exec("ROLLBACK", &ignored);
    return ok && exec("COMMIT", error);
}

std::optional<Account> AccountStore::find(const QString& address) const
{
    QMutexLocker lock(&m_mutex);
    Statement select(m_db,
                     (QByteArray(AccountColumns) + " FROM accounts WHERE address = ?").constData());
    if (!select.ok())
        return std::nullopt;
    select.bind(1, address.trimmed().toLower());
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    return readAccount(select);
}

QList<Account> AccountStore::list() const
{
    QMutexLocker lock(&m_mutex);
    QList<Account> accounts;
    Statement select(m_db,
                     (QByteArray(AccountColumns) + " FROM accounts ORDER BY address").constData());
    while (select.ok() && select.step() == SQLITE_ROW)
        accounts.append(readAccount(select));
    return accounts;
}

bool AccountStore::verifyPassword(const QString& address, const QByteArray& password) const
{
    // Stays with an empty key when no row matches; it is filled under the lock, and the slow
    // comparison runs after the lock is released.
    PasswordHash hash;
    {
        QMutexLocker lock(&m_mutex);
        Statement select(m_db,
                         "SELECT salt, iterations, password_key FROM accounts WHERE address = ?");
        if (!select.ok())
            return false;
        select.bind(1, address.trimmed().toLower());
        if (select.step() == SQLITE_ROW) {
            hash.salt = select.blob(0);
            hash.iterations = select.number(1);
            hash.key = select.blob(2);
        }
    }
    if (hash.key.isEmpty()) {
        // As slow as a real check, so that timing does not tell which addresses exist.
        PasswordHash::derive(password);
        return false;
    }
    return hash.matches(password);
}

// Returns the stored HA1 bytes, or an empty array when the address is unknown or the query cannot
// be prepared.
QByteArray AccountStore::digestHa1(const QString& address) const
{
    QMutexLocker lock(&m_mutex);
    Statement select(m_db, "SELECT digest_ha1 FROM accounts WHERE address = ?");
    if (!select.ok())
        return {};
    select.bind(1, address.trimmed().toLower());
    return select.step() == SQLITE_ROW ? select.blob(0) : QByteArray();
}

} // namespace zrv::service
