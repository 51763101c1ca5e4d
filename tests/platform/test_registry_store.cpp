/*
 * Tests RegistryStore, a registry kept in an SQLite database file, and KeyPath parsing. The
 * fixture opens the store lazily on the first call to store() and closes it by resetting m_store,
 * so a test can write or damage the file before the first open and flush it after the last write.
 * Tests cover names that match in any letter case yet keep their first spelling, HKEY_CLASSES_ROOT
 * reaching the machine's SOFTWARE\Classes, path syntax and size limits, upgrade of an older table
 * layout, values and transactions. They also cover several connections and forked processes
 * sharing one file, and refusal of damaged or foreign files without changing them.
 */
#include "registry/RegistryStore.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zrv;

namespace {

class RegistryStoreTest : public ::testing::Test
{
protected:
    // The database path inside this test's temporary directory; further stores opened on it share
    // its data.
    std::filesystem::path file() const { return m_dir.filePath("registry.db").toStdString(); }
    RegistryStore& store()
    {
        // Created with CreateWhenMissing on the first call; after m_store is reset, the next call
        // opens the file again.
        if (!m_store)
            m_store =
                std::make_unique<RegistryStore>(file(), RegistryStore::Open::CreateWhenMissing);
        return *m_store;
    }
    // A failing enumKeys fails the test with the path attached, and the list then comes back
    // empty.
    QStringList keysOf(std::uint32_t root, const QString& path)
    {
        QStringList keys;
        EXPECT_EQ(store().enumKeys(root, path, keys), ERROR_SUCCESS) << path.toStdString();
        return keys;
    }
    QStringList valueNamesOf(std::uint32_t root, const QString& path)
    {
        // Only the names are kept, in the order enumValues gives them.
        QList<RegValue> values;
        EXPECT_EQ(store().enumValues(root, path, values), ERROR_SUCCESS) << path.toStdString();
        QStringList names;
        for (const RegValue& value : values)
            names.append(value.name);
        return names;
    }

    // m_dir comes before m_store, so the store is destroyed and its file closed before the
    // directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<RegistryStore> m_store;
};

TEST_F(RegistryStoreTest, NamesMatchWhateverTheirCaseAndKeepTheCaseFirstWritten)
{
    ASSERT_EQ(store().createKeyAndSetValue(HKEY_CURRENT_USER, "Software\\Zorva",
                                           RegValue::string("Path", "C:\\Zorva\\")),
              ERROR_SUCCESS);

    RegValue found;
    // Key path and value name are given in other letter cases; the name read back keeps the
    // spelling it was created with.
    ASSERT_EQ(store().queryValue(HKEY_CURRENT_USER, "software\\ZORVA", "PATH", found),
              ERROR_SUCCESS);
    EXPECT_EQ(found.text(), "C:\\Zorva\\");
    EXPECT_EQ(found.name, "Path");

    // Writing again under other letter cases updates the same key and value.
    ASSERT_EQ(store().createKeyAndSetValue(HKEY_CURRENT_USER, "SOFTWARE\\zorva",
                                           RegValue::dword("path", 7)),
              ERROR_SUCCESS);
    // Still one subkey and one value, both with their first spelling; only the type and data
    // changed, to the DWORD 7.
    EXPECT_EQ(keysOf(HKEY_CURRENT_USER, "software"), QStringList{"Zorva"});
    EXPECT_EQ(valueNamesOf(HKEY_CURRENT_USER, "Software\\Zorva"), QStringList{"Path"});
    ASSERT_EQ(store().queryValue(HKEY_CURRENT_USER, "Software\\Zorva", "Path", found),
              ERROR_SUCCESS);
    EXPECT_EQ(found.type, REG_DWORD);
    EXPECT_EQ(found.number(), 7u);
}

TEST_F(RegistryStoreTest, ClassesRootIsTheMachineClassesKey)
{
    // A key made through HKEY_CLASSES_ROOT must be found under HKLM\SOFTWARE\Classes, and one made
    // there must be listed under HKEY_CLASSES_ROOT.
    ASSERT_EQ(
        store().createKeyAndSetValue(HKEY_CLASSES_ROOT, "CLSID\\{1}", RegValue::string("", "one")),
        ERROR_SUCCESS);
    ASSERT_EQ(store().createKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\Zorva.Engine"),
              ERROR_SUCCESS);

    RegValue found;
    EXPECT_EQ(store().queryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\clsid\\{1}", "", found),
              ERROR_SUCCESS);
    EXPECT_EQ(found.text(), "one");
    EXPECT_EQ(keysOf(HKEY_CLASSES_ROOT, ""), (QStringList{"CLSID", "Zorva.Engine"}));

    // A delete through the machine path removes the key from HKEY_CLASSES_ROOT as well.
    EXPECT_EQ(store().deleteTree(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID"), ERROR_SUCCESS);
    EXPECT_EQ(store().openKey(HKEY_CLASSES_ROOT, "CLSID"), ERROR_FILE_NOT_FOUND);
    // The keys the view stands on cannot go.
    EXPECT_EQ(store().deleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(store().deleteTree(HKEY_LOCAL_MACHINE, "Software"), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryStoreTest, PathTextFollowsThePlatformRules)
{
    ASSERT_EQ(store().createKey(HKEY_CURRENT_USER, "Software\\Zorva"), ERROR_SUCCESS);
    struct Case
    {
        std::uint32_t root;
        const char* path;
        long open;
        long create;
    };
    // For a missing key, open reports not found while create makes it. One trailing backslash is
    // ignored and an empty path is the root itself. A leading, lone or doubled backslash is
    // refused by both calls, and the last root value is refused as an invalid handle.
    const Case cases[] = {
        {HKEY_CURRENT_USER, "Software\\Zorva", ERROR_SUCCESS, ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "Software\\Zorva\\", ERROR_SUCCESS, ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "", ERROR_SUCCESS, ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "\\Software\\Zorva", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
        {HKEY_CURRENT_USER, "\\", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
        {HKEY_CURRENT_USER, "Software\\\\Zorva", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
        {HKEY_CURRENT_USER, "Software\\Zorva\\\\", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
        {HKEY_CURRENT_USER, "Software\\Missing", ERROR_FILE_NOT_FOUND, ERROR_SUCCESS},
        {0x80000005u, "Software", ERROR_INVALID_HANDLE, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(store().openKey(c.root, c.path), c.open);
        EXPECT_EQ(store().createKey(c.root, c.path), c.create);
    }
    // Nothing but the two good keys was created; a trailing "\" made no new name.
    EXPECT_EQ(keysOf(HKEY_CURRENT_USER, "Software"), (QStringList{"Missing", "Zorva"}));
    EXPECT_EQ(keysOf(HKEY_CURRENT_USER, "Software\\Zorva"), QStringList{});
}

// Level names L0\L1\..., count of them.
QString levels(int count)
{
    // levels(3) gives L0\L1\L2; each level name is short, so only the depth limit applies.
    QStringList names;
    for (int level = 0; level < count; ++level)
        names.append(QStringLiteral("L%1").arg(level));
    return names.join(u'\\');
}

TEST_F(RegistryStoreTest, NamesBeyondThePlatformLimitsAreRefusedAndWriteNothing)
{
    // Each limit is tried at its length and at one past it.
    const QString longestName(RegistryLimits::KeyNameLength, u'k');
    const QString longestValueName(RegistryLimits::ValueNameLength, u'v');
    struct Case
    {
        std::uint32_t root;
        QString path;
        QString valueName;
        long status;
    };
    // Levels count from the root, HKEY_CURRENT_USER\L0\…, so 512 is the deepest allowed and 513 is
    // refused. Under HKEY_CLASSES_ROOT, SOFTWARE and Classes add two levels, so 510 + 2 = 512 is
    // the deepest there.
    const Case cases[] = {
        {HKEY_CURRENT_USER, "Software\\" + longestName, "v", ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "Software\\" + longestName + "k", "v", ERROR_INVALID_PARAMETER},
        {HKEY_CURRENT_USER, levels(512), "v", ERROR_SUCCESS},
        {HKEY_CURRENT_USER, levels(513), "v", ERROR_INVALID_PARAMETER},
        // Its levels count from the machine hive, below SOFTWARE\Classes.
        {HKEY_CLASSES_ROOT, levels(510), "v", ERROR_SUCCESS},
        {HKEY_CLASSES_ROOT, levels(511), "v", ERROR_INVALID_PARAMETER},
        {HKEY_CURRENT_USER, "Software\\Names", longestValueName, ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "Software\\Names", longestValueName + "v", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // The trace gives the first 40 characters and the length, since some paths run to
        // thousands of characters.
        SCOPED_TRACE(c.path.left(40).toStdString() + " " + std::to_string(c.path.size()));
        EXPECT_EQ(store().createKeyAndSetValue(c.root, c.path, RegValue::dword(c.valueName, 1)),
                  c.status);
        RegValue found;
        // A refused write must leave nothing, so the paired query then expects not found.
        EXPECT_EQ(store().queryValue(c.root, c.path, c.valueName, found),
                  c.status == ERROR_SUCCESS ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    }
    // setValue on an existing key applies the same value-name limit as createKeyAndSetValue.
    EXPECT_EQ(store().setValue(HKEY_CURRENT_USER, "Software\\Names",
                               RegValue::dword(longestValueName + "v", 2)),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(store().createKey(HKEY_CURRENT_USER, levels(513)), ERROR_INVALID_PARAMETER);
    // Opening a path that is too deep reports not found, not a bad parameter.
    EXPECT_EQ(store().openKey(HKEY_CURRENT_USER, levels(513)), ERROR_FILE_NOT_FOUND);
    // A 256-character name directly under the root is refused too.
    EXPECT_EQ(store().createKey(HKEY_CURRENT_USER, QString(256, u'k')), ERROR_INVALID_PARAMETER);
    // Only the longest allowed name and Names were made under Software. The list is in the order
    // of the upper-cased names, k before N, where byte order would put Names first.
    EXPECT_EQ(keysOf(HKEY_CURRENT_USER, "Software"), (QStringList{longestName, "Names"}));
}

TEST_F(RegistryStoreTest, ADeepKeyCostsWhatItsNamesCost)
{
    // 512 levels of 255 characters: a key that kept its whole path would hold some
    // 33 million characters, where its names are 130,560.
    QStringList names;
    // Each name is its level number padded on the left with x to 255 characters, so every name is
    // distinct and of full length.
    for (int level = 0; level < RegistryLimits::KeyDepth; ++level)
        names.append(
            QStringLiteral("%1").arg(level, RegistryLimits::KeyNameLength, 10, QChar(u'x')));
    const QString path = names.join(u'\\');
    ASSERT_EQ(store().createKeyAndSetValue(HKEY_CURRENT_USER, path, RegValue::dword("v", 1)),
              ERROR_SUCCESS);
    RegValue found;
    // The lookup lower-cases the 130,560-character path and upper-cases the value name, so
    // case-insensitive matching holds over the full depth.
    EXPECT_EQ(store().queryValue(HKEY_CURRENT_USER, path.toLower(), "V", found), ERROR_SUCCESS);
    m_store.reset(); // the log goes into the file
    EXPECT_LT(std::filesystem::file_size(file()), 2 * 1024 * 1024);
}

TEST_F(RegistryStoreTest, ARegistryOfTheFirstLayoutIsBroughtUpToDate)
{
    // The first layout kept each key's whole upper-cased path.
    sqlite3* db = nullptr;
    // The older layout is written directly through SQLite: keys indexed by unique upper-cased full
    // paths, values with upper-cased names, and the application_id given here with user_version 1.
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, R"(
        PRAGMA journal_mode = WAL;
        CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL,
                          upath TEXT NOT NULL UNIQUE);
        CREATE INDEX keys_by_parent ON keys(parent, upath);
        CREATE TABLE vals(id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name TEXT NOT NULL,
                          uname TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,
                          UNIQUE(key, uname));
        INSERT INTO keys VALUES
            (1, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),
            (2, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),
            (3, 0, 'HKEY_USERS', 'HKEY_USERS'),
            (4, 1, 'SOFTWARE', 'HKEY_LOCAL_MACHINE\SOFTWARE'),
            (5, 4, 'Classes', 'HKEY_LOCAL_MACHINE\SOFTWARE\CLASSES'),
            (6, 2, 'Software', 'HKEY_CURRENT_USER\SOFTWARE'),
            (7, 6, 'Zorva', 'HKEY_CURRENT_USER\SOFTWARE\ZORVA'),
            (8, 5, 'CLSID', 'HKEY_LOCAL_MACHINE\SOFTWARE\CLASSES\CLSID');
        INSERT INTO vals VALUES (1, 7, 'Path', 'PATH', 1, X'43003A000000');
        PRAGMA application_id = 1515345490;
        PRAGMA user_version = 1;)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // Opened without a mode, the file must be converted with its keys and the Path value kept.
    RegistryStore upgraded(file());
    RegValue found;
    ASSERT_EQ(upgraded.queryValue(HKEY_CURRENT_USER, "software\\ZORVA", "path", found),
              ERROR_SUCCESS);
    EXPECT_EQ(found.text(), "C:");
    QStringList keys;
    // CLSID sat under Classes in the old rows and must still appear under HKEY_CLASSES_ROOT.
    ASSERT_EQ(upgraded.enumKeys(HKEY_CLASSES_ROOT, "", keys), ERROR_SUCCESS);
    EXPECT_EQ(keys, QStringList{"CLSID"});
    // New goes under the existing Zorva even though the path spells it in other letter cases, so
    // Software still holds only Zorva.
    ASSERT_EQ(upgraded.createKey(HKEY_CURRENT_USER, "SOFTWARE\\zorva\\New"), ERROR_SUCCESS);
    ASSERT_EQ(upgraded.enumKeys(HKEY_CURRENT_USER, "Software", keys), ERROR_SUCCESS);
    EXPECT_EQ(keys, QStringList{"Zorva"});
    // checkIntegrity throws RegistryError on damage; here it must pass on the converted file.
    upgraded.checkIntegrity();
}

TEST_F(RegistryStoreTest, DeleteTreeTakesTheKeyAndEverythingBelowButNoNeighbour)
{
    // ZorvaX and Zorva] start with the same text as Zorva, and the delete must not reach them.
    for (const char* path : {"A\\Zorva", "A\\Zorva\\Sub\\Deep", "A\\ZorvaX", "A\\Zorva]"})
        ASSERT_EQ(store().createKeyAndSetValue(HKEY_CURRENT_USER, path, RegValue::dword("v", 1)),
                  ERROR_SUCCESS);

    // Lower case and a trailing backslash still name the key; Sub\Deep below it goes too.
    EXPECT_EQ(store().deleteTree(HKEY_CURRENT_USER, "a\\zorva\\"), ERROR_SUCCESS);
    EXPECT_EQ(keysOf(HKEY_CURRENT_USER, "A"), (QStringList{"ZorvaX", "Zorva]"}));
    // A second delete finds nothing.
    EXPECT_EQ(store().deleteTree(HKEY_CURRENT_USER, "A\\Zorva"), ERROR_FILE_NOT_FOUND);
    // A key created anew under the old name starts empty.
    ASSERT_EQ(store().createKey(HKEY_CURRENT_USER, "A\\Zorva"), ERROR_SUCCESS);
    EXPECT_EQ(valueNamesOf(HKEY_CURRENT_USER, "A\\Zorva"), QStringList{});

    // The root itself stays; what it holds goes.
    ASSERT_EQ(store().setValue(HKEY_CURRENT_USER, "", RegValue::dword("top", 1)), ERROR_SUCCESS);
    // Deleting a root's tree empties it but leaves the root openable.
    EXPECT_EQ(store().deleteTree(HKEY_CURRENT_USER, ""), ERROR_SUCCESS);
    EXPECT_EQ(keysOf(HKEY_CURRENT_USER, ""), QStringList{});
    EXPECT_EQ(valueNamesOf(HKEY_CURRENT_USER, ""), QStringList{});
    // Clearing HKEY_CURRENT_USER leaves HKEY_LOCAL_MACHINE untouched.
    EXPECT_EQ(store().openKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes"), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, ValuesKeepTheirBytesTypeAndOrder)
{
    const RegValue text = RegValue::string("Text", QString::fromUtf8("h\xC3\xA9"));
    // String data is UTF-16 little-endian with a two-byte terminator: hé gives 68 00 E9 00 00 00,
    // six bytes. A DWORD is four little-endian bytes.
    EXPECT_EQ(text.data, QByteArray("h\0\xE9\0\0\0", 6));
    EXPECT_EQ(RegValue::dword("n", 0x2b).data, QByteArray("\x2b\0\0\0", 4));

    // Empty data, the unknown type 0x1234 and an empty-named DWORD of all ones must come back
    // unchanged.
    const QList<RegValue> written = {
        text,
        RegValue{"Blob", REG_BINARY, QByteArray("\0\1\xFF", 3)},
        RegValue{"Empty", REG_BINARY, QByteArray()},
        RegValue{"Odd", 0x1234, QByteArray("xyz")},
        RegValue::dword("", 0xFFFFFFFFu),
    };
    for (const RegValue& value : written)
        ASSERT_EQ(store().createKeyAndSetValue(HKEY_USERS, ".DEFAULT\\Zorva", value),
                  ERROR_SUCCESS);
    // Rewriting a value keeps its place.
    ASSERT_EQ(store().setValue(HKEY_USERS, ".DEFAULT\\Zorva", RegValue::dword("blob", 2)),
              ERROR_SUCCESS);

    QList<RegValue> read;
    // Values come back in the order first written, read through a lower-case path.
    ASSERT_EQ(store().enumValues(HKEY_USERS, ".default\\zorva", read), ERROR_SUCCESS);
    ASSERT_EQ(read.size(), written.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(written[i].name.toStdString());
        EXPECT_EQ(read[i].name, written[i].name);
        // Index 1 is Blob, rewritten as a DWORD named blob. It keeps the spelling Blob and its
        // place while its type and data change, so only its number is checked.
        if (i == 1)
            continue;
        EXPECT_EQ(read[i].type, written[i].type);
        EXPECT_EQ(read[i].data, written[i].data);
    }
    EXPECT_EQ(read[1].number(), 2u);

    // setValue does not create a missing key.
    EXPECT_EQ(store().setValue(HKEY_USERS, "Missing", RegValue::dword("n", 1)),
              ERROR_FILE_NOT_FOUND);
    // Deleting a value matches its name in any case; the second delete then finds nothing.
    EXPECT_EQ(store().deleteValue(HKEY_USERS, ".DEFAULT\\Zorva", "ODD"), ERROR_SUCCESS);
    EXPECT_EQ(store().deleteValue(HKEY_USERS, ".DEFAULT\\Zorva", "Odd"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryStoreTest, AFailedTransactionLeavesNothingBehind)
{
    // transaction rolls back and lets the thrown exception out, so the key made inside must be
    // gone.
    EXPECT_THROW(store().transaction([&] {
        store().createKeyAndSetValue(HKEY_CURRENT_USER, "Software\\Half", RegValue::dword("a", 1));
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(store().openKey(HKEY_CURRENT_USER, "Software\\Half"), ERROR_FILE_NOT_FOUND);

    // The store stays usable, and a second connection sees the committed work.
    ASSERT_EQ(store().createKey(HKEY_CURRENT_USER, "Software\\Whole"), ERROR_SUCCESS);
    // A temporary second connection on the same file sees the commit at once.
    EXPECT_EQ(RegistryStore(file()).openKey(HKEY_CURRENT_USER, "Software\\Whole"), ERROR_SUCCESS);
}

// A valid SQLite database marked as some other program's (header offset 68), or not
// marked at all while holding tables: never ours to take over.
QByteArray foreignDatabase(const std::filesystem::path& file, const QByteArray& mark)
{
    // Writes a real registry at file, reads its bytes and puts mark at offset 68. The bytes are
    // later written to the tested path, while file itself, in another directory, is left as it is.
    RegistryStore{file, RegistryStore::Open::CreateWhenMissing}.createKey(HKEY_CURRENT_USER,
                                                                          "Software");
    QFile in(QString::fromStdString(file.string()));
    in.open(QIODevice::ReadOnly);
    return in.readAll().replace(68, 4, mark);
}

// Another program's database as SQLite makes it by default: a rollback journal, no mark.
QByteArray plainSqliteDatabase(const std::filesystem::path& file)
{
    // Made with plain sqlite3 calls and default settings: one table holding one row.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(
        sqlite3_exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    QFile in(QString::fromStdString(file.string()));
    in.open(QIODevice::ReadOnly);
    return in.readAll();
}

std::string errorOf(const std::function<void()>& work)
{
    // Returns the message of a RegistryError thrown by work, or "no error"; any other exception
    // passes through and fails the test.
    try {
        work();
    } catch (const RegistryError& error) {
        return error.what();
    }
    return "no error";
}

// A key deleted and made again by another connection (another process) has a new id:
// every read and write here finds the key as it is now, and a key a failed transaction
// made is made again.
TEST_F(RegistryStoreTest, KeysRemadeElsewhereOrRolledBackAreFoundAsTheyAreNow)
{
    const QString key = QStringLiteral("Software\\Zorva\\Shared");
    // other is a second connection on the same file.
    RegistryStore other(file(), RegistryStore::Open::CreateWhenMissing);
    ASSERT_EQ(store().createKeyAndSetValue(HKEY_CURRENT_USER, key, RegValue::dword("v", 1)),
              ERROR_SUCCESS);
    RegValue value;
    // The key is read here once, before other deletes it and makes it again.
    ASSERT_EQ(store().queryValue(HKEY_CURRENT_USER, key, "v", value), ERROR_SUCCESS);

    ASSERT_EQ(other.deleteTree(HKEY_CURRENT_USER, "Software\\Zorva"), ERROR_SUCCESS);
    ASSERT_EQ(other.createKey(HKEY_CURRENT_USER, "Software\\Zorva\\Before"), ERROR_SUCCESS);
    ASSERT_EQ(other.createKeyAndSetValue(HKEY_CURRENT_USER, key, RegValue::dword("v", 2)),
              ERROR_SUCCESS);
    // store() must read the remade key's value 2, and its own write must reach the key that other
    // sees.
    ASSERT_EQ(store().queryValue(HKEY_CURRENT_USER, key, "v", value), ERROR_SUCCESS);
    EXPECT_EQ(value.number(), 2u);
    ASSERT_EQ(store().setValue(HKEY_CURRENT_USER, key, RegValue::dword("w", 3)), ERROR_SUCCESS);
    ASSERT_EQ(other.queryValue(HKEY_CURRENT_USER, key, "w", value), ERROR_SUCCESS);
    EXPECT_EQ(value.number(), 3u);

    ASSERT_EQ(other.deleteTree(HKEY_CURRENT_USER, "Software\\Zorva"), ERROR_SUCCESS);
    // Once other deletes the tree, reads and writes here both report not found; setValue must not
    // recreate the key.
    EXPECT_EQ(store().queryValue(HKEY_CURRENT_USER, key, "v", value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(store().setValue(HKEY_CURRENT_USER, key, RegValue::dword("v", 4)),
              ERROR_FILE_NOT_FOUND);

    const QString half = QStringLiteral("Software\\Half");
    // The key made in the failed transaction is rolled back. Creating it again must really write
    // it, as other's read of 5 shows.
    EXPECT_THROW(store().transaction([&] {
        store().createKeyAndSetValue(HKEY_CURRENT_USER, half, RegValue::dword("a", 1));
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    ASSERT_EQ(store().createKeyAndSetValue(HKEY_CURRENT_USER, half, RegValue::dword("a", 5)),
              ERROR_SUCCESS);
    ASSERT_EQ(other.queryValue(HKEY_CURRENT_USER, half, "a", value), ERROR_SUCCESS);
    EXPECT_EQ(value.number(), 5u);
}

TEST_F(RegistryStoreTest, ADamagedOrForeignFileIsRefusedAndLeftAsItWas)
{
    QTemporaryDir other;
    // Plain text, an SQLite header followed by filler, registries whose mark is another value or
    // zero, a default SQLite database, an empty file and 50 zero bytes.
    const QByteArray contents[] = {
        QByteArray("this is not a database, just some text that happens to be here\n")
            .repeated(200),
        QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x7f'),
        foreignDatabase(other.filePath("a.db").toStdString(), "\x12\x34\x56\x78"),
        foreignDatabase(other.filePath("b.db").toStdString(), QByteArray(4, '\0')),
        plainSqliteDatabase(other.filePath("c.db").toStdString()),
        QByteArray(), // where a registry was: its keys are lost, not to be replaced unseen
        QByteArray(50, '\0'),
    };
    for (const QByteArray& content : contents) {
        // Both open modes must refuse each file, and CreateWhenMissing may not replace what is
        // there.
        for (const RegistryStore::Open mode :
             {RegistryStore::Open::Existing, RegistryStore::Open::CreateWhenMissing}) {
            SCOPED_TRACE(content.left(20).toHex().toStdString());
            QFile out(QString::fromStdString(file().string()));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(content);
            out.close();

            // The store is built and destroyed inside errorOf. The message must name the file and
            // contain the hint text checked below.
            const std::string error = errorOf([&] { RegistryStore store(file(), mode); });
            EXPECT_NE(error.find(file().string()), std::string::npos) << error;
            EXPECT_NE(error.find("zrv-machine init"), std::string::npos) << error;

            // The file keeps every byte, and no other file, a journal for example, appears beside
            // it.
            ASSERT_TRUE(out.open(QIODevice::ReadOnly));
            EXPECT_EQ(out.readAll(), content);
            EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"registry.db"});
        }
    }
}

TEST_F(RegistryStoreTest, AnEmptyFileIsDamageNotANewRegistry)
{
    // Opening for write makes a zero-length file, and the temporary QFile closes it at once.
    QFile(QString::fromStdString(file().string())).open(QIODevice::WriteOnly);
    const std::string error =
        errorOf([&] { RegistryStore store(file(), RegistryStore::Open::CreateWhenMissing); });
    // Even with CreateWhenMissing, the empty file is an error that says so.
    EXPECT_NE(error.find("is damaged (the file is empty)"), std::string::npos) << error;
}

TEST_F(RegistryStoreTest, AMissingFileIsMadeOnlyWhenAsked)
{
    // Opened without a mode, a missing file is an error and is not created.
    const std::string error = errorOf([&] { RegistryStore store(file()); });
    EXPECT_NE(error.find(file().string() + " does not exist"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(file()));

    RegistryStore made(file(), RegistryStore::Open::CreateWhenMissing);
    // The new registry has its roots at once; HKEY_CLASSES_ROOT opens.
    EXPECT_EQ(made.openKey(HKEY_CLASSES_ROOT, ""), ERROR_SUCCESS);
    // Made whole under another name and linked into place, which is gone.
    EXPECT_EQ(QDir(m_dir.path()).entryList({"registry.db.*"}, QDir::Files), QStringList{});
    // A new connection then opens the file without a mode.
    EXPECT_EQ(RegistryStore(file()).openKey(HKEY_USERS, ""), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, TheIntegrityCheckFindsDamageAnywhere)
{
    // 3000 values over 30 keys, 100 each, in one transaction, so the file spans several 4096-byte
    // pages.
    store().transaction([&] {
        for (int i = 0; i < 3000; ++i)
            store().createKeyAndSetValue(HKEY_CURRENT_USER,
                                         QStringLiteral("Software\\Zorva\\Group%1").arg(i % 30),
                                         RegValue::string(QStringLiteral("value%1").arg(i),
                                                          QStringLiteral("text %1").arg(i)));
    });
    store().checkIntegrity();
    m_store.reset();
    QFile db(QString::fromStdString(file().string()));
    ASSERT_TRUE(db.open(QIODevice::ReadWrite));
    // More than three pages, so the 4096-byte write at the middle, past byte 6144, spares the
    // first page.
    ASSERT_GT(db.size(), 3 * 4096);
    db.seek(db.size() / 2);
    db.write(QByteArray(4096, '\x5A'));
    db.close();

    // Opening still succeeds; only the full check finds the damage, and its message names the file
    // and carries the hint.
    RegistryStore damaged(file());
    const std::string error = errorOf([&] { damaged.checkIntegrity(); });
    EXPECT_NE(error.find("The registry database " + file().string() + " is damaged"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("zrv-machine init"), std::string::npos) << error;
}

TEST_F(RegistryStoreTest, DamageFoundLaterIsAnErrorTooAndRepairsNothing)
{
    store().createKeyAndSetValue(HKEY_CURRENT_USER, "Software\\Zorva", RegValue::dword("a", 1));
    m_store.reset();
    QFile db(QString::fromStdString(file().string()));
    ASSERT_TRUE(db.open(QIODevice::ReadWrite));
    QByteArray bytes = db.readAll();
    // Everything after the first 4096 bytes is overwritten with filler, so the error comes when
    // the store is opened or first written.
    ASSERT_GE(bytes.size(), 4 * 4096);
    bytes.replace(4096, bytes.size() - 4096, QByteArray(bytes.size() - 4096, '\xA5'));
    db.seek(0);
    db.write(bytes);
    db.close();

    const std::string error = errorOf([&] {
        RegistryStore damaged(file());
        damaged.createKeyAndSetValue(HKEY_CURRENT_USER, "Software\\Zorva", RegValue::dword("b", 2));
    });
    // Named as the integrity check names it.
    EXPECT_NE(error.find("The registry database " + file().string() + " is damaged"),
              std::string::npos)
        << error;
    // The failed write left the damaged bytes exactly as they were.
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    EXPECT_EQ(db.readAll(), bytes);
}

TEST_F(RegistryStoreTest, TheErrorNamesTheFile)
{
    QFile out(QString::fromStdString(file().string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // 8192 bytes of text; the error must still carry the path.
    out.write(QByteArray(8192, 'x'));
    out.close();
    try {
        RegistryStore store(file());
        FAIL() << "no error";
    } catch (const RegistryError& error) {
        EXPECT_NE(std::string(error.what()).find(file().string()), std::string::npos)
            << error.what();
    }
}

TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // The file is made and closed before forking, so each child opens its own connection and none
    // is carried over from the parent.
    store().createKey(HKEY_CURRENT_USER, "Software"); // the database exists before the race
    m_store.reset();

    constexpr int kPerChild = 5000;
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        // In the child, failures become the exit status, 1 for a write that did not succeed and 2
        // for an exception; _exit ends it without running the test framework's exit handling.
        if (children[child] == 0) {
            int status = 0;
            try {
                RegistryStore mine(file());
                for (int i = 0; i < kPerChild; ++i) {
                    // Both create the same ten keys, racing for each of them.
                    const QString key = QStringLiteral("Software\\Race\\Group%1").arg(i % 10);
                    const QString name = QStringLiteral("child%1-%2").arg(child).arg(i);
                    if (mine.createKeyAndSetValue(HKEY_CURRENT_USER, key,
                                                  RegValue::dword(name, i)) != ERROR_SUCCESS)
                        status = 1;
                }
            } catch (...) {
                status = 2;
            }
            _exit(status);
        }
    }
    for (pid_t pid : children) {
        int status = -1;
        // Both children must exit normally with status 0.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    qsizetype total = 0;
    for (int group = 0; group < 10; ++group)
        total +=
            valueNamesOf(HKEY_CURRENT_USER, QStringLiteral("Software\\Race\\Group%1").arg(group))
                .size();
    // 5000 values from each child over ten keys, 10000 in all: no write was lost to the race.
    EXPECT_EQ(total, 2 * kPerChild);
    RegValue last;
    // child1-4999 went to Group9, since 4999 % 10 = 9.
    ASSERT_EQ(store().queryValue(HKEY_CURRENT_USER, "Software\\Race\\Group9", "child1-4999", last),
              ERROR_SUCCESS);
    EXPECT_EQ(last.number(), 4999u);
}

TEST_F(RegistryStoreTest, ProcessesMakingTheRegistryAtOnceShareOne)
{
    // Four children open with CreateWhenMissing on a file that does not exist yet, since store()
    // was not called in this test.
    constexpr int kChildren = 4;
    pid_t children[kChildren];
    for (int child = 0; child < kChildren; ++child) {
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            int status = 0;
            try {
                RegistryStore mine(file(), RegistryStore::Open::CreateWhenMissing);
                if (mine.createKeyAndSetValue(
                        HKEY_CURRENT_USER, "Software\\Made",
                        RegValue::dword(QStringLiteral("child%1").arg(child), 1)) != ERROR_SUCCESS)
                    status = 1;
            } catch (...) {
                status = 2;
            }
            _exit(status);
        }
    }
    for (pid_t pid : children) {
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // All four values sit in one key, so every child ended up using the same file.
    EXPECT_EQ(valueNamesOf(HKEY_CURRENT_USER, "Software\\Made").size(), kChildren);
}

TEST(KeyPathTest, ParsesRootNamesInEveryForm)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::uint32_t root;
        const char* path;
        const char* fullName;
    };
    // Root names match in any case, in long or short form. fullName gives the long form and drops
    // a trailing backslash, while path keeps it. An unknown short name, a root name with extra
    // letters, a leading backslash and empty text are refused.
    const Case cases[] = {
        {"HKCU\\Software\\Zorva", true, HKEY_CURRENT_USER, "Software\\Zorva",
         "HKEY_CURRENT_USER\\Software\\Zorva"},
        {"hkey_local_machine\\SOFTWARE\\", true, HKEY_LOCAL_MACHINE, "SOFTWARE\\",
         "HKEY_LOCAL_MACHINE\\SOFTWARE"},
        {"hkcr", true, HKEY_CLASSES_ROOT, "", "HKEY_CLASSES_ROOT"},
        {"HKU\\.DEFAULT", true, HKEY_USERS, ".DEFAULT", "HKEY_USERS\\.DEFAULT"},
        {"HKEY_USERS", true, HKEY_USERS, "", "HKEY_USERS"},
        {"HKCC\\Software", false, 0, "", ""},
        {"HKCUX", false, 0, "", ""},
        {"\\HKCU", false, 0, "", ""},
        {"", false, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KeyPath key;
        // A refused text stops the case here; its other fields are never compared.
        ASSERT_EQ(KeyPath::parse(c.text, key), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(key.root, c.root);
        EXPECT_EQ(key.path, c.path);
        EXPECT_EQ(key.fullName(), c.fullName);
    }
}

} // namespace
