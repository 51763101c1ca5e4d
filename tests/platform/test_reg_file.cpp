/*
 * Tests RegFile, which turns a key tree of a RegistryStore into registry-editor text and reads
 * such text back into a store. A fixture fills a fresh store in a temporary directory with one
 * value of each kind under one key, plus an empty subkey and a subkey with one value. kExpected
 * holds the exact text that key must export to. The tests compare exports with that text and feed
 * exports and hand-written files through importData. They also check that a bad file throws
 * RegFileError naming its line and leaves the store as it was.
 */
#include "registry/RegFile.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace zrv;

namespace {

// Returns count bytes counting up from first, each narrowed to char; bytesFrom(0, 60) gives 00
// through 3b, the Blob bytes whose wrapped hex lines kExpected spells out.
QByteArray bytesFrom(int first, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>(first + i);
    return bytes;
}

// A parse failure fails the current test through EXPECT_TRUE but still returns the default path,
// so the caller carries on with it.
KeyPath key(const QString& text)
{
    KeyPath path;
    EXPECT_TRUE(KeyPath::parse(text, path));
    return path;
}

class RegFileTest : public ::testing::Test
{
protected:
    // m_dir is declared before m_store, so the temporary directory exists when the store's
    // initializer asks it for the database path; swapping the two fields would hand the store a
    // path from an unconstructed directory.
    RegFileTest()
        : m_store(m_dir.filePath("registry.db").toStdString(),
                  RegistryStore::Open::CreateWhenMissing)
    {
        // One value per export form: strings with backslashes and quotes to escape, a DWORD, 60
        // binary bytes to wrap, an expandable string, a multi-string, a QWORD, an empty typeless
        // value, a string holding CR LF and non-ASCII names and text. kExpected lists them in this
        // same order.
        const QList<RegValue> values = {
            RegValue::string("", "Zorva Inside"),
            RegValue::string("Path", "C:\\Program Files\\Zorva\\"),
            RegValue::string("Say \"hi\"", "a\"b\\c"),
            RegValue::dword("Version", 0x2b),
            RegValue{"Blob", REG_BINARY, bytesFrom(0, 60)},
            RegValue{"Expand", REG_EXPAND_SZ, RegValue::string({}, "%a%").data},
            RegValue{"Multi", REG_MULTI_SZ, QByteArray("a\0\0\0b\0\0\0\0\0", 10)},
            RegValue{"Big", REG_QWORD, bytesFrom(1, 8)},
            RegValue{"Nothing", REG_NONE, {}},
            RegValue::string("Lines", "a\r\nb"),
            RegValue::string(QString::fromUtf8("\xC3\xA9t\xC3\xA9"),
                             QString::fromUtf8("\xE2\x82\xAC")),
        };
        // All values go under one key in list order; the first call makes the key.
        for (const RegValue& value : values)
            m_store.createKeyAndSetValue(HKEY_CURRENT_USER, "Software\\Zorva", value);
        m_store.createKeyAndSetValue(HKEY_CURRENT_USER, "Software\\Zorva\\Sub",
                                     RegValue::dword("n", 1));
        // A key with neither values nor subkeys still gets its own bracketed section in the
        // export.
        m_store.createKey(HKEY_CURRENT_USER, "Software\\Zorva\\Empty");
    }

    // Exports in UTF-8 so the result compares directly with kExpected; the default keyText is the
    // key the fixture filled.
    QString exported(const char* keyText = "HKCU\\Software\\Zorva")
    {
        return QString::fromUtf8(
            RegFile::exportKey(m_store, key(keyText), RegFile::Encoding::Utf8));
    }

    QTemporaryDir m_dir;
    RegistryStore m_store;
};

// Subkeys follow the key's values, Empty before Sub, and each section ends in a blank line. The
// empty-named value is written as @, and the string holding CR LF as hex(1) instead of quoted
// text. Binary data wraps with a trailing backslash and a two-space indent: the 11-character
// "Blob"=hex: prefix plus 22 bytes at three characters each reaches 77 columns, the next line
// holds 25 bytes and the last the remaining 13, 60 in all.
const char* const kExpected =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Zorva]\r\n"
    "@=\"Zorva Inside\"\r\n"
    "\"Path\"=\"C:\\\\Program Files\\\\Zorva\\\\\"\r\n"
    "\"Say \\\"hi\\\"\"=\"a\\\"b\\\\c\"\r\n"
    "\"Version\"=dword:0000002b\r\n"
    "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
    "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\\\r\n"
    "  2f,30,31,32,33,34,35,36,37,38,39,3a,3b\r\n"
    "\"Expand\"=hex(2):25,00,61,00,25,00,00,00\r\n"
    "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
    "\"Big\"=hex(b):01,02,03,04,05,06,07,08\r\n"
    "\"Nothing\"=hex(0):\r\n"
    "\"Lines\"=hex(1):61,00,0d,00,0a,00,62,00,00,00\r\n"
    "\"\xC3\xA9t\xC3\xA9\"=\"\xE2\x82\xAC\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Zorva\\Empty]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Zorva\\Sub]\r\n"
    "\"n\"=dword:00000001\r\n"
    "\r\n";

TEST_F(RegFileTest, ExportsAsTheRegistryEditorWrites)
{
    EXPECT_EQ(exported(), QString::fromUtf8(kExpected));

    // Without an encoding the export is UTF-16 little-endian after an FF FE byte order mark;
    // skipping those two bytes and halving the rest gives the same text as the UTF-8 form.
    const QByteArray utf16 = RegFile::exportKey(m_store, key("HKCU\\Software\\Zorva"));
    ASSERT_TRUE(utf16.startsWith("\xFF\xFE"));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData() + 2),
                                 (utf16.size() - 2) / 2),
              QString::fromUtf8(kExpected));
}

TEST_F(RegFileTest, LongNamesBreakTheHexLineEarlier)
{
    // With a 70-character name the prefix "xxx…"=hex: is 77 columns long, so a0 alone brings the
    // first line to 80 and a1,a2 move to the continuation line.
    const QString name(70, u'x');
    m_store.setValue(HKEY_CURRENT_USER, "Software\\Zorva\\Empty",
                     RegValue{name, REG_BINARY, bytesFrom(0xa0, 3)});
    EXPECT_TRUE(exported("HKCU\\Software\\Zorva\\Empty")
                    .contains(u'"' + name + QStringLiteral("\"=hex:a0,\\\r\n  a1,a2\r\n")));
}

TEST_F(RegFileTest, ImportingAnExportGivesTheSameKeysBack)
{
    // Each encoding is exported, the tree deleted and the file imported back; the re-export must
    // equal kExpected again, so every value type, name and key, the empty one included, survives
    // in both encodings.
    for (const RegFile::Encoding encoding : {RegFile::Encoding::Utf16, RegFile::Encoding::Utf8}) {
        const QByteArray file = RegFile::exportKey(m_store, key("HKCU\\Software\\Zorva"), encoding);
        ASSERT_EQ(m_store.deleteTree(HKEY_CURRENT_USER, "Software\\Zorva"), ERROR_SUCCESS);
        RegFile::importData(m_store, file);
        EXPECT_EQ(exported(), QString::fromUtf8(kExpected));
    }
}

TEST_F(RegFileTest, NoncharactersInNamesReadBackAsWritten)
{
    // A leading U+FEFF is a character of the name, not a byte order mark.
    const QString odd =
        QChar(0xFEFF) + QStringLiteral("A") + QChar(0xFFFF) + QChar(0xFFFE) + QStringLiteral("B");
    // The odd name is used for both a key and a value, so the bracketed key line and the quoted
    // value name are both checked.
    m_store.createKeyAndSetValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Zorva\\") + odd,
                                 RegValue::dword(odd, 7));
    const QString before = exported();
    EXPECT_TRUE(
        before.contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Zorva\\") + odd + u']'));
    EXPECT_TRUE(before.contains(u'"' + odd + QStringLiteral("\"=dword:00000007")));
    // The round trip uses the default UTF-16 encoding and must give back the export taken before
    // the delete, character for character.
    const QByteArray file = RegFile::exportKey(m_store, key("HKCU\\Software\\Zorva"));
    ASSERT_EQ(m_store.deleteTree(HKEY_CURRENT_USER, "Software\\Zorva"), ERROR_SUCCESS);
    RegFile::importData(m_store, file);
    EXPECT_EQ(exported(), before);
}

TEST_F(RegFileTest, ImportDeletesKeysAndValuesAndReadsEveryForm)
{
    // A hand-written REGEDIT4 file: ANSI text, hex(2) as ANSI bytes, a comment, a
    // continued hex line with spaces, a deletion of a key that is not there.
    const QByteArray file = "REGEDIT4\r\n"
                            "\r\n"
                            "[-HKEY_CURRENT_USER\\Software\\Zorva\\Sub]\r\n"
                            "[-HKEY_CURRENT_USER\\Software\\Nowhere]\r\n"
                            "; a comment\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Zorva]\r\n"
                            "\"Path\"=-\r\n"
                            "\"Gone\"=-\r\n"
                            "@=\"caf\xE9\"\r\n"
                            "\"Expand\"=hex(2):25,61,25,\\\r\n"
                            "   00\r\n"
                            "\"Version\"=DWORD:ff\r\n"
                            "\r\n"
                            "[HKEY_CLASSES_ROOT\\Zorva.Engine\\CLSID]\r\n"
                            "@=\"{1}\"\r\n";
    // The deletions come before the first key section: Sub is a subkey the fixture made, while
    // Nowhere and the Gone value do not exist, and those two deletions must not fail.
    RegFile::importData(m_store, file);

    QStringList subkeys;
    m_store.enumKeys(HKEY_CURRENT_USER, "Software\\Zorva", subkeys);
    // Sub was deleted, so only Empty remains below the key.
    EXPECT_EQ(subkeys, QStringList{"Empty"});
    RegValue value;
    EXPECT_EQ(m_store.queryValue(HKEY_CURRENT_USER, "Software\\Zorva", "Path", value),
              ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(m_store.queryValue(HKEY_CURRENT_USER, "Software\\Zorva", "", value), ERROR_SUCCESS);
    // In this REGEDIT4 file the byte E9 is single-byte ANSI text and must read back as é.
    EXPECT_EQ(value.text(), QString::fromUtf8("caf\xC3\xA9"));
    ASSERT_EQ(m_store.queryValue(HKEY_CURRENT_USER, "Software\\Zorva", "Expand", value),
              ERROR_SUCCESS);
    // The hex(2) bytes 25,61,25,00, read across the continued line, were single-byte text and must
    // be stored as the same UTF-16 data the fixture's Expand value holds.
    EXPECT_EQ(value.type, REG_EXPAND_SZ);
    EXPECT_EQ(value.data, RegValue::string({}, "%a%").data);
    ASSERT_EQ(m_store.queryValue(HKEY_CURRENT_USER, "Software\\Zorva", "Version", value),
              ERROR_SUCCESS);
    // The type keyword matches in upper case, and ff is read as hexadecimal 255.
    EXPECT_EQ(value.number(), 0xffu);
    // A section under HKEY_CLASSES_ROOT lands under HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
    ASSERT_EQ(
        m_store.queryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Zorva.Engine\\CLSID", "", value),
        ERROR_SUCCESS);
    EXPECT_EQ(value.text(), "{1}");

    // UTF-8 with a byte order mark reads too.
    RegFile::importData(m_store, "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n"
                                 "[HKEY_USERS\\.DEFAULT]\n\"x\"=\"\xE2\x82\xAC\"\n");
    // The header is found after an EF BB BF byte order mark, and bare LF line ends are accepted.
    ASSERT_EQ(m_store.queryValue(HKEY_USERS, ".DEFAULT", "x", value), ERROR_SUCCESS);
    EXPECT_EQ(value.text(), QString::fromUtf8("\xE2\x82\xAC"));
}

TEST_F(RegFileTest, AMalformedFileAppliesNothingAndNamesTheLine)
{
    struct Case
    {
        QByteArray body; // after a header and a line that would create a key
        int line;
    };
    // KeyDepth + 1 levels, L0 through L<KeyDepth>, one more than the store allows.
    QByteArray deepKey = "[HKEY_CURRENT_USER";
    for (int level = 0; level <= RegistryLimits::KeyDepth; ++level)
        deepKey += "\\L" + QByteArray::number(level);
    const Case cases[] = {
        {"\"v\"=\"unterminated\r\n", 4},
        {"\"v\"=dword:xyz\r\n", 4},
        {"\"v\"=dword:123456789\r\n", 4},
        {"\"v\"=hex:01,zz\r\n", 4},
        {"\"v\"=hex:01,\\\r\n  02,\\", 4},
        {"\"v\"=hex(q):01\r\n", 4},
        {"\"v\"=\"C:\\Windows\"\r\n", 4},
        {"\"v\"=\"a\" trailing\r\n", 4},
        {"\"v\" \"a\"\r\n", 4},
        {"\"v\"=text\r\n", 4},
        {"\r\n[HKEY_CURRENT_USER\\Software\\Other\r\n", 5},
        {"[HKEY_NOWHERE\\Software]\r\n", 4},
        {"[-HKEY_CURRENT_USER]\r\n", 4},
        {"[-HKEY_CURRENT_USER\\Software\\Zorva]\r\n\"v\"=\"after delete\"\r\n", 5},
        {"stray text\r\n", 4},
        // Found only while applying: the earlier lines are undone all the same.
        {"[HKEY_CURRENT_USER\\Software\\\\Bad]\r\n", 4},
        {"[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes]\r\n", 4},
        {"\r\n[HKEY_CURRENT_USER\\Software\\" + QByteArray(256, 'k') + "]\r\n", 5},
        {deepKey + "]\r\n", 4},
        {"\"" + QByteArray(16384, 'v') + "\"=dword:1\r\n", 4},
    };
    const QString before = exported();
    for (const Case& c : cases) {
        // The trace shows at most 60 bytes, since one body is over 16 KB.
        SCOPED_TRACE(c.body.left(60).constData());
        const QByteArray file = QByteArray("Windows Registry Editor Version 5.00\r\n\r\n"
                                           "[HKEY_CURRENT_USER\\Software\\Zorva\\New]\r\n") +
                                c.body;
        try {
            RegFile::importData(m_store, file);
            ADD_FAILURE() << "no error";
        } catch (const RegFileError& error) {
            // The message must begin with "line N:" for the expected N.
            EXPECT_TRUE(
                QString::fromUtf8(error.what()).startsWith(QStringLiteral("line %1:").arg(c.line)))
                << error.what();
        }
        EXPECT_EQ(m_store.openKey(HKEY_CURRENT_USER, "Software\\Zorva\\New"), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(exported(), before);
    }
}

TEST_F(RegFileTest, AFileWithoutTheHeaderIsRefused)
{
    // Refused: a key line with no header, an empty file, a header with version 4.00, and a valid
    // header followed by two FF bytes.
    for (const QByteArray& file :
         {QByteArray("[HKEY_CURRENT_USER\\Software]\r\n"), QByteArray(),
          QByteArray("Windows Registry Editor Version 4.00\r\n"),
          QByteArray("Windows Registry Editor Version 5.00\r\n\xFF\xFF")}) {
        EXPECT_THROW(RegFile::importData(m_store, file), RegFileError) << file.constData();
    }
}

TEST_F(RegFileTest, UnpairedSurrogatesInUtf16TextAreRefused)
{
    // The store could not keep such a name as read, so its export would not read back.
    const QString before = exported();
    // Each lone half of a surrogate pair, high then low, is placed inside a key name.
    for (const char16_t lone : {u'\xD800', u'\xDC00'}) {
        const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                            "[HKEY_CURRENT_USER\\Software\\A") +
                             QChar(lone) + QStringLiteral("B]\r\n");
        QByteArray file("\xFF\xFE");
        // The little-endian file is built by hand: low byte, then high byte of each code unit,
        // after the FF FE mark.
        for (const QChar c : text)
            file += char(c.unicode() & 0xFF), file += char(c.unicode() >> 8);
        EXPECT_THROW(RegFile::importData(m_store, file), RegFileError);
        EXPECT_EQ(exported(), before);
    }
}

TEST_F(RegFileTest, ExportToAFileReplacesItWholeAndAMissingKeyWritesNothing)
{
    // Importing the exported file into a second, separate store shows the file was written whole.
    const std::filesystem::path file = m_dir.filePath("out.reg").toStdString();
    RegFile::exportKey(m_store, key("HKCU\\Software\\Zorva\\Sub"), file);
    RegistryStore other(m_dir.filePath("other.db").toStdString(),
                        RegistryStore::Open::CreateWhenMissing);
    RegFile::importFile(other, file);
    EXPECT_EQ(other.openKey(HKEY_CURRENT_USER, "Software\\Zorva\\Sub"), ERROR_SUCCESS);

    // Exporting a key that does not exist throws, and the earlier file keeps its size, so nothing
    // was written over it.
    const auto size = std::filesystem::file_size(file);
    EXPECT_THROW(RegFile::exportKey(m_store, key("HKCU\\Software\\Missing"), file), RegFileError);
    EXPECT_EQ(std::filesystem::file_size(file), size);
    try {
        // Importing a missing file throws RegFileError whose message contains the file name.
        RegFile::importFile(other, m_dir.filePath("missing.reg").toStdString());
        ADD_FAILURE() << "no error";
    } catch (const RegFileError& error) {
        EXPECT_NE(std::string(error.what()).find("missing.reg"), std::string::npos);
    }
}

} // namespace
