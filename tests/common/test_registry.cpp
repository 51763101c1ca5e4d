/*
 * Tests the registry helpers against the registry store of a fresh test machine, reading and
 * writing under one key of HKEY_CURRENT_USER. setKeyValue picks the type from what the data reads
 * as: text that parses fully as a number within 32 bits becomes a DWORD, rounded half to even, and
 * anything else becomes a string. readKeyValue and getKeyValue differ only at the edges, where one
 * gives an invalid variant and the other empty text. Names pass through the ANSI code page, and
 * keys and names longer than the platform allows are dropped silently.
 */
#include "Registry.h"
#include "com/ComError.h"
#include "registry/RegistryStore.h"
#include "support/QtPrinters.h"
#include "support/TestMachine.h"

#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>

// Declared in Qt's namespace so that googletest finds it next to QVariant and prints type and text
// on a failure.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << value.typeName() << ' ' << value.toString().toStdString();
}
QT_END_NAMESPACE

using namespace zrv;

namespace {

const QString kKey = QStringLiteral("Software\\Zorva");

class RegistryHelpersTest : public ::testing::Test
{
protected:
    RegistryStore& store() { return m_machine.machine().registry(); }
    // Reads straight from the store, not through the helpers under test.
    RegValue stored(const QString& name)
    {
        RegValue value;
        EXPECT_EQ(store().queryValue(HKEY_CURRENT_USER, kKey, name, value), ERROR_SUCCESS)
            << name.toStdString();
        return value;
    }
    void put(const RegValue& value)
    {
        ASSERT_EQ(store().createKeyAndSetValue(HKEY_CURRENT_USER, kKey, value), ERROR_SUCCESS);
    }
    QVariant read(const QString& name)
    {
        // readKeyValue takes root and name by non-const reference, hence the local copies.
        std::uint32_t root = HKEY_CURRENT_USER;
        QString valueName = name;
        return readKeyValue(root, kKey, valueName);
    }

    test::TestMachine m_machine;
};

RegValue text(const QString& value)
{
    return RegValue::string({}, value);
}

RegValue dword(std::int32_t value)
{
    // The cast keeps the bits, so -1 is stored as 0xFFFFFFFF, as setKeyValue stores it.
    return RegValue::dword({}, static_cast<std::uint32_t>(value));
}

TEST_F(RegistryHelpersTest, SetKeyValueTypesTheDataByWhatItReadsAs)
{
    struct Case
    {
        QVariant data;
        RegValue expected;
    };
    // Halves round to even: 1.5 and 2.5 give 2, 3.5 gives 4, and 25E-1, being 2.5, gives 2. Spaces
    // around text are trimmed but tabs are kept. true gives -1, and a character outside the code
    // page is stored as a question mark.
    const Case cases[] = {
        {QStringLiteral("  hello  "), text("hello")},
        {QStringLiteral("1"), dword(1)},
        {QStringLiteral("12"), dword(12)},
        {QStringLiteral("FREE"), text("FREE")},
        {QStringLiteral(""), text("")},
        {QStringLiteral("   "), text("")},
        {QStringLiteral("\thi\t"), text("\thi\t")},
        {QStringLiteral("1.5"), dword(2)},
        {QStringLiteral("2.5"), dword(2)},
        {QStringLiteral("3.5"), dword(4)},
        {QStringLiteral("-2.5"), dword(-2)},
        {QStringLiteral(".5"), dword(0)},
        {QStringLiteral("7."), dword(7)},
        {QStringLiteral(" +7 "), dword(7)},
        {QStringLiteral("1e3"), dword(1000)},
        {QStringLiteral("25E-1"), dword(2)},
        {QStringLiteral("2147483647"), dword(2147483647)},
        {QStringLiteral("-2147483648"), dword(-2147483647 - 1)},
        {QStringLiteral("1.0.0.43"), text("1.0.0.43")},
        {QStringLiteral("0x10"), text("0x10")},
        {QStringLiteral("&H10"), text("&H10")},
        {QStringLiteral("1,000"), text("1,000")},
        {QStringLiteral("$5"), text("$5")},
        {QStringLiteral("1e"), text("1e")},
        {QStringLiteral("."), text(".")},
        {QStringLiteral("-"), text("-")},
        {QStringLiteral("http://setup.zorva.localhost/"), text("http://setup.zorva.localhost/")},
        {QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"),
         text(QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC ?"))},
        {QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd"),
         text(QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd"))},
        {QVariant(43), dword(43)},
        {QVariant(-1), dword(-1)},
        {QVariant(2.5), dword(2)},
        {QVariant(true), dword(-1)},
        {QVariant(false), dword(0)},
        {QVariant(), dword(0)},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.toString().toStdString());
        // Each case gets its own value name, v0, v1 and so on, so no case reads another's value.
        const QString name = QStringLiteral("v%1").arg(index++);
        setKeyValue(HKEY_CURRENT_USER, kKey, name, c.data);
        const RegValue value = stored(name);
        EXPECT_EQ(value.type, c.expected.type);
        EXPECT_EQ(value.data, c.expected.data);
    }
    // "  hello  " is the text hello and its zero: six characters.
    EXPECT_EQ(stored("v0").characters().size(), 6);
}

TEST_F(RegistryHelpersTest, ANumberBeyondThirtyTwoBitsCreatesTheKeyAndThrowsOverflow)
{
    // 2147483647.5 rounds up to 2147483648, one past the largest DWORD taken.
    const QVariant cases[] = {
        QStringLiteral("2147483648"),
        QStringLiteral("-2147483649"),
        QStringLiteral("2147483647.5"),
        QStringLiteral("1e10"),
        QStringLiteral("1e400"),
        QVariant(qint64(1) << 40),
        QVariant(1e300),
    };
    for (const QVariant& data : cases) {
        SCOPED_TRACE(data.toString().toStdString());
        // Deleting Software first means the key found afterwards was made by this call, even
        // though the call failed.
        store().deleteTree(HKEY_CURRENT_USER, "Software");
        try {
            setKeyValue(HKEY_CURRENT_USER, kKey, "Big", data);
            ADD_FAILURE() << "no error";
        } catch (const ComError& error) {
            EXPECT_EQ(error.number(), VbError::Overflow);
            EXPECT_EQ(error.description(), "Overflow");
        }
        EXPECT_EQ(store().openKey(HKEY_CURRENT_USER, kKey), ERROR_SUCCESS);
        RegValue value;
        EXPECT_EQ(store().queryValue(HKEY_CURRENT_USER, kKey, "Big", value), ERROR_FILE_NOT_FOUND);
    }
}

TEST_F(RegistryHelpersTest, NamesGoThroughTheAnsiCodePageAndEmptyIsTheDefaultValue)
{
    setKeyValue(HKEY_CURRENT_USER, kKey, "", QStringLiteral("default"));
    EXPECT_EQ(stored("").text(), "default");

    // Characters outside the code page become question marks in both key and name, so they are
    // found under "?".
    setKeyValue(HKEY_CURRENT_USER, kKey + QString::fromUtf8("\\\xE4\xB8\xAD"),
                QString::fromUtf8("\xE5\x90\x8D"), QStringLiteral("x"));
    EXPECT_EQ(getKeyValue(HKEY_CURRENT_USER, kKey + "\\?", "?"), QVariant(QStringLiteral("x")));
    // Keys match without regard to case, so the upper-cased spelling opens the key.
    createKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Gr\u00FC\u00DFe"));
    EXPECT_EQ(store().openKey(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\GR\u00DC\u00DFE")),
              ERROR_SUCCESS);
}

TEST_F(RegistryHelpersTest, ReadAndGetDifferOnlyAtTheEdges)
{
    const QString ab = QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd");
    put(RegValue::string("Text", "hello"));
    put(RegValue::string("Zeros", ab));
    put(RegValue{"Raw", REG_SZ, QByteArray("a\0b\0", 4)}); // no terminating zero
    put(RegValue::string("Wide", QString::fromUtf8("\xE2\x82\xAC\xE4\xB8\xAD")));
    put(RegValue::dword("Number", 12));
    put(RegValue::dword("Negative", 0xFFFFFFFFu));
    put(RegValue{"Blob", REG_BINARY, QByteArray("\1\2")});
    put(RegValue{"Expand", REG_EXPAND_SZ, RegValue::string({}, "%windir%").data});

    struct Case
    {
        const char* name;
        QVariant read;
        QVariant get;
    };
    const QVariant empty;
    const QVariant emptyText = QStringLiteral("");
    // With an inner zero, read keeps the whole text while get cuts at the zero. A string without
    // its final zero gives "ab" to both, and 0xFFFFFFFF reads as -1. Binary, expandable and
    // missing values give read an invalid variant and get empty text.
    const Case cases[] = {
        {"Text", QStringLiteral("hello"), QStringLiteral("hello")},
        {"TEXT", QStringLiteral("hello"), QStringLiteral("hello")},
        {"Zeros", ab, QStringLiteral("ab")},
        {"Raw", QStringLiteral("ab"), QStringLiteral("ab")},
        {"Wide", QString::fromUtf8("\xE2\x82\xAC?"), QString::fromUtf8("\xE2\x82\xAC?")},
        {"Number", 12, 12},
        {"Negative", -1, -1},
        {"Blob", empty, emptyText},
        {"Expand", empty, emptyText},
        {"Missing", empty, emptyText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant read = this->read(c.name);
        EXPECT_EQ(read.typeId(), c.read.typeId());
        EXPECT_EQ(read, c.read);
        const QVariant got = getKeyValue(HKEY_CURRENT_USER, kKey, c.name);
        EXPECT_EQ(got.typeId(), c.get.typeId());
        EXPECT_EQ(got, c.get);
    }

    // A missing key behaves like a missing value.
    std::uint32_t root = HKEY_CURRENT_USER;
    QString name = QStringLiteral("Text");
    EXPECT_FALSE(readKeyValue(root, "Software\\Missing", name).isValid());
    EXPECT_EQ(getKeyValue(HKEY_CURRENT_USER, "Software\\Missing", "Text"), emptyText);
    // A leading "\" is a bad path to the platform: nothing is found.
    EXPECT_FALSE(readKeyValue(root, "\\" + kKey, name).isValid());
    EXPECT_EQ(getKeyValue(HKEY_CURRENT_USER, "\\" + kKey, "Text"), emptyText);
}

TEST_F(RegistryHelpersTest, NamesBeyondThePlatformLimitsAreRefusedUnreported)
{
    struct Case
    {
        QString subkey;
        QString name;
        bool written;
    };
    // A subkey of 255 characters and a name of 16383 are written; one more in either is dropped
    // without an exception.
    const Case cases[] = {
        {QString(255, u'k'), QString(16383, u'v'), true},
        {QString(256, u'k'), QStringLiteral("v"), false},
        {QStringLiteral("Sub"), QString(16384, u'v'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.subkey.size()) + " " + std::to_string(c.name.size()));
        const QString path = kKey + u'\\' + c.subkey;
        EXPECT_NO_THROW(setKeyValue(HKEY_CURRENT_USER, path, c.name, QStringLiteral("x")));
        RegValue value;
        EXPECT_EQ(store().queryValue(HKEY_CURRENT_USER, path, c.name, value) == ERROR_SUCCESS,
                  c.written);
    }
    // createKey also refuses the over-long subkey without reporting it.
    createKey(HKEY_CURRENT_USER, kKey + u'\\' + QString(256, u'k'));
    EXPECT_EQ(store().openKey(HKEY_CURRENT_USER, kKey + u'\\' + QString(256, u'k')),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryHelpersTest, QueryOpenKeyValueReportsTheStatus)
{
    put(RegValue{"Blob", REG_BINARY, QByteArray("\1")});
    put(RegValue::dword("Number", 5));
    QVariant value;
    // A default OpenKey is an invalid handle. A binary value gives -1 and a missing one
    // ERROR_FILE_NOT_FOUND, and every failure leaves the value invalid.
    EXPECT_EQ(queryOpenKeyValue(OpenKey{}, "Number", value), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(value.isValid());
    const OpenKey key{HKEY_CURRENT_USER, kKey};
    EXPECT_EQ(queryOpenKeyValue(key, "Blob", value), -1);
    EXPECT_FALSE(value.isValid());
    EXPECT_EQ(queryOpenKeyValue(key, "Missing", value), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(value.isValid());
    EXPECT_EQ(queryOpenKeyValue(key, "Number", value), ERROR_SUCCESS);
    EXPECT_EQ(value, QVariant(5));
}

TEST(RegistryHelpersDamagedTest, OnlyReadKeyValueSwallowsAnUnusableRegistry)
{
    test::TestMachine machine;
    machine.machine(); // a complete machine first
    // resetCurrent makes the next call open the registry again from disk.
    Machine::resetCurrent();
    QFile db(QString::fromStdString((machine.root() / "registry.db").string()));
    // The WAL and shared-memory files are removed so that the file filled with junk is all that is
    // opened.
    std::filesystem::remove(machine.root() / "registry.db-wal");
    std::filesystem::remove(machine.root() / "registry.db-shm");
    ASSERT_TRUE(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
    db.write(QByteArray(8192, 'x'));
    db.close();

    std::uint32_t root = HKEY_CURRENT_USER;
    QString name = QStringLiteral("Path");
    // Only readKeyValue swallows the damage and gives empty text; get and set throw RegistryError.
    EXPECT_EQ(readKeyValue(root, kKey, name), QVariant(QStringLiteral("")));
    EXPECT_THROW(getKeyValue(HKEY_CURRENT_USER, kKey, name), RegistryError);
    EXPECT_THROW(setKeyValue(HKEY_CURRENT_USER, kKey, name, QStringLiteral("x")), RegistryError);
}

} // namespace
