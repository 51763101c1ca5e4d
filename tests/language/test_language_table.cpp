/*
 * Checks the built-in language table and its two lookups: the table's size and key format, how
 * languageById matches identifiers and rewrites its in/out argument, and the upper-cased names
 * from localDefaultLanguage.
 */
#include "LanguageTable.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace zrv;

TEST(LanguageTable, HoldsUniqueFourDigitLowerCaseKeys)
{
    const auto rows = languageTable();
    // The table must hold exactly 117 rows, so adding or removing a row means updating both
    // counts.
    ASSERT_EQ(rows.size(), 117u);
    QSet<QString> keys;
    for (const LanguageRow& row : rows) {
        const QString key = QString::fromUtf16(row.key);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{4}$")).match(key).hasMatch())
            << key.toStdString();
        keys.insert(key);
    }
    // The set ends up with as many keys as there are rows only if no key appears twice.
    EXPECT_EQ(keys.size(), 117);
}

TEST(LanguageTable, LooksUpTrimmedAndPaddedIdentifiers)
{
    struct Case
    {
        const char* langId;
        const char* name;
        const char* leftInVariable;
    };
    // The third column holds the identifier after the call. Spaces are trimmed, and a single '0'
    // is put in front when fewer than four characters remain: "  40c " becomes "040c", "0" becomes
    // "00", "" becomes "0", and "1234" and "12345" stay as they are. Names come back with their
    // stored case, and an upper-case key such as "04E4" still matches.
    const Case cases[] = {
        {"  40c ", "french", "040c"},
        {"04E4", "Multilingual", "04E4"},
        {"0409", "english", "0409"},
        {"0804", "Chinese", "0804"},
        {"0C0A", "Spanish", "0C0A"},
        {"3a4", "Japan", "03a4"},
        {"4e8", "Arabic", "04e8"},
        {"0400", "english", "0400"},
        {"081d", "Swedish", "081d"},
        {"0438", "Faeroese", "0438"},
        {"", "english", "0"},
        {"   ", "english", "0"},
        {"0", "english", "00"},
        {"0e00", "english", "0e00"}, // not in the table, but reads as the number zero
        {"9", "", "09"},
        {"1234", "", "1234"},
        {"12345", "", "12345"},
        // Not in the table and not a number: empty, not a type mismatch.
        {"042b", "", "042b"},
        {"040c0", "", "040c0"},
        {"\t40c", "", "\t40c"}, // only spaces are trimmed
    };
    for (const Case& c : cases) {
        QString langId = QString::fromLatin1(c.langId);
        EXPECT_EQ(languageById(langId), QString::fromLatin1(c.name)) << c.langId;
        EXPECT_EQ(langId, QString::fromLatin1(c.leftInVariable)) << c.langId;
    }
}

TEST(LanguageTable, DefaultLanguageIsTheUpperCasedNameOfTheIdentifier)
{
    struct Case
    {
        std::uint16_t id;
        const char* name;
    };
    const Case cases[] = {
        {0x040C, "FRENCH"},  {0x0409, "ENGLISH"}, {0x0407, "GERMAN"},
        {0x0807, "GERMAN"},  {0x041D, "SWEDISH"}, {0x0413, "DUTCH"},
        {0x0000, "ENGLISH"}, {0x1234, ""},        {0x042B, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localDefaultLanguage(c.id), QString::fromLatin1(c.name)) << c.id;
}
