#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

namespace zrv {

// Predefined root handles, with the platform's values.
enum RootKey : std::uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
};

enum RegType : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

// Status codes of the registry calls, as the platform returns them.
enum RegStatus : long {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_WRITE_FAULT = 29,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_BAD_PATHNAME = 161,
    ERROR_MORE_DATA = 234,
    ERROR_NO_MORE_ITEMS = 259,
};

// A value as the platform stores it: REG_SZ data are UTF-16LE text with its
// terminating zero, REG_DWORD data 4 little-endian bytes, other types opaque bytes.
struct RegValue
{
    QString name;
    std::uint32_t type = REG_NONE;
    QByteArray data;

    static RegValue string(const QString& name, const QString& text); // adds the zero
    static RegValue dword(const QString& name, std::uint32_t number);
    QString text() const;         // REG_SZ/REG_EXPAND_SZ data up to the first zero
    QString characters() const;   // the data read as UTF-16LE characters, zeros included
    std::uint32_t number() const; // REG_DWORD data
};

// The database could not be opened or is damaged; never silently recreated.
class RegistryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The platform's limits on names. Creating a key or writing a value beyond them is
// refused with ERROR_INVALID_PARAMETER.
struct RegistryLimits
{
    static constexpr qsizetype KeyNameLength = 255; // characters of one key name
    static constexpr qsizetype KeyDepth = 512;      // levels below the hive
    static constexpr qsizetype ValueNameLength = 16383;
    static QString text(); // the limits in words, for messages
};

// A key given by its full text, "HKCU\Software\Zorva" or "HKEY_CURRENT_USER\...".
struct KeyPath
{
    std::uint32_t root = 0;
    QString path;
    // Accepts HKLM, HKCU, HKCR, HKU and their long names, in any letter case.
    static bool parse(const QString& fullPath, KeyPath& out);
    QString fullName() const;                    // "HKEY_CURRENT_USER\Software\Zorva"
    static QString rootName(std::uint32_t root); // long name, empty for an unknown root
};

// A key and what it holds, as a visit of a tree gives them.
struct RegistryTreeKey
{
    QStringList names; // from the visited key down; empty for the key itself
    QList<RegValue> values;
};
using RegistryTree = QList<RegistryTreeKey>;

// Told of each write before it is made, with what undoes it, so that an installation
// can be taken off again. A false answer refuses the write (ERROR_WRITE_FAULT): a change
// that could not be recorded is not made.
class RegistryChangeObserver
{
public:
    // The topmost key of a path that a write is about to create.
    virtual bool keyCreating(std::uint32_t root, const QString& keyPath) = 0;
    // A value about to be written (fresh) or deleted (fresh null); old null when absent.
    virtual bool valueChanging(std::uint32_t root, const QString& keyPath, const QString& name,
                               const RegValue* old, const RegValue* fresh) = 0;
    // A key about to be deleted with everything below it.
    virtual bool treeDeleting(std::uint32_t root, const QString& keyPath,
                              const RegistryTree& tree) = 0;

protected:
    ~RegistryChangeObserver() = default;
};

// The machine's registry: one SQLite database (WAL) shared by every process of the
// machine. Names compare case-insensitively and keep their case; each write is one
// transaction. Paths are relative to a root key and separated by "\"; one trailing
// "\" is ignored, a leading one gives ERROR_BAD_PATHNAME, the empty path is the root.
// Statuses report what the platform would report; a database that cannot be used
// throws RegistryError, which names the file, and for damage says what to do.
class RegistryStore
{
public:
    enum class Open {
        Existing,          // a missing file is an error
        CreateWhenMissing, // a missing file is made, whole, as a new empty registry
    };
    // Only a file marked as a registry is opened; anything else, an empty file too,
    // is refused before a byte of it is written.
    explicit RegistryStore(const std::filesystem::path& databaseFile, Open mode = Open::Existing);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    long createKey(std::uint32_t root, const QString& path);
    long openKey(std::uint32_t root, const QString& path) const; // ERROR_SUCCESS when it exists
    long setValue(std::uint32_t root, const QString& path, const RegValue& value);
    // Creates the key when missing and writes the value, in one transaction.
    long createKeyAndSetValue(std::uint32_t root, const QString& path, const RegValue& value);
    long queryValue(std::uint32_t root, const QString& path, const QString& name,
                    RegValue& out) const;
    long deleteValue(std::uint32_t root, const QString& path, const QString& name);
    long deleteTree(std::uint32_t root, const QString& path); // the key and all below it
    long enumKeys(std::uint32_t root, const QString& path, QStringList& out) const;
    long enumValues(std::uint32_t root, const QString& path, QList<RegValue>& out) const;
    // The key and every key below it, parents first and children in name order, each
    // with the names leading to it from the key (none for the key itself) and its
    // values; the visitor must not call the store.
    using TreeVisitor =
        std::function<void(const QStringList& names, const QList<RegValue>& values)>;
    long visitTree(std::uint32_t root, const QString& path, const TreeVisitor& visit) const;

    // While readOnly answers true (asked at every write), every write to
    // HKEY_LOCAL_MACHINE, and so to HKEY_CLASSES_ROOT, its view, is refused with
    // ERROR_ACCESS_DENIED: the machine of a standard user. Unset, nothing is refused.
    void setMachineHiveReadOnly(std::function<bool()> readOnly);
    bool isMachineHiveReadOnly() const;

    // The process's observer of every store's writes; null for none.
    static void setChangeObserver(RegistryChangeObserver* observer);

    // Runs work as one transaction: the calls it makes on this store are applied
    // together, or not at all when it throws (the exception goes on to the caller).
    void transaction(const std::function<void()>& work);

    // Reads the whole database; throws RegistryError when any of it is damaged.
    void checkIntegrity();

    // Moves every change into the database file and empties its write-ahead log, where
    // the old pages of deleted values stay readable until it is written over; false when
    // a reader of another process kept it from doing so.
    bool forgetOldPages();

private:
    bool observeKeyCreation(std::uint32_t root, const QString& path) const;
    bool observeValueChange(std::uint32_t root, const QString& path, const QString& name,
                            const RegValue* fresh) const;
    bool observeTreeDeletion(std::uint32_t root, const QString& path) const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zrv
