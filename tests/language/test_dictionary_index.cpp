/*
 * Checks DictionaryIndex, which maps keys to texts ignoring letter case; when a key is added again
 * in any case, the first text added for it is the one kept.
 */
#include "DictionaryIndex.h"

#include <gtest/gtest.h>
#include <vector>

using namespace zrv;

TEST(DictionaryIndex, FirstEntryOfAKeyWinsWhateverTheLetterCase)
{
    DictionaryIndex index;
    const QString longKey = QString(200, QLatin1Char('K'));
    // The upper-case round adds no new keys, so the size is count plus the long key plus
    // "Ébauche". "éBAUCHE" matches "Ébauche" and adds nothing.
    const int count = 3000; // enough for the table to grow several times
    for (int i = 0; i < count; ++i)
        index.add(QStringLiteral("CdRelease_Key%1").arg(i), QStringLiteral("first %1").arg(i));
    for (int i = 0; i < count; ++i)
        index.add(QStringLiteral("CDRELEASE_KEY%1").arg(i), QStringLiteral("second %1").arg(i));
    index.add(longKey, QStringLiteral("long"));
    index.add(QStringLiteral("Ébauche"), QStringLiteral("accented"));
    index.add(QStringLiteral("éBAUCHE"), QStringLiteral("later"));
    EXPECT_EQ(index.size(), count + 2);

    for (int i = 0; i < count; ++i) {
        const QString expected = QStringLiteral("first %1").arg(i);
        EXPECT_EQ(index.word(QStringLiteral("cdrelease_key%1").arg(i)), expected);
        ASSERT_EQ(index.word(QStringLiteral("CdRelease_KEY%1").arg(i)), expected);
    }
    EXPECT_EQ(index.word(longKey.toLower()), QStringLiteral("long"));
    EXPECT_EQ(index.word(QStringLiteral("ÉBAUCHE")), QStringLiteral("accented"));
    // A prefix of a stored key, the empty key and any key in an empty index all give an empty
    // text.
    EXPECT_EQ(index.word(QStringLiteral("CdRelease_Key")), QString());
    EXPECT_EQ(index.word(QString()), QString());
    EXPECT_EQ(DictionaryIndex().word(QStringLiteral("any")), QString());
}

// Keys whose letter case alone differs find each other; keys that differ otherwise,
// even only in bit 5 of a unit that is not a letter, do not.
TEST(DictionaryIndex, LetterCaseAloneIsIgnored)
{
    // Pairs such as '@'/'`', '['/'{' and '^'/'~' differ only by 0x20, as upper- and lower-case
    // letters do, but they are not letters and must not match. U+212A (Kelvin sign) must match
    // "K". The remaining cases cover lengths 128 and 129 and every length from 1 to 9.
    struct Case
    {
        QString stored;
        QString asked;
        bool found;
    };
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    std::vector<Case> cases = {
        {QStringLiteral("a@"), QStringLiteral("a`"), false},
        {QStringLiteral("x[z]"), QStringLiteral("X{Z}"), false},
        {QStringLiteral("mail_^"), QStringLiteral("MAIL_~"), false},
        {QStringLiteral("az"), QStringLiteral("AZ"), true},
        {QStringLiteral("az"), QStringLiteral("az "), false},
        {QStringLiteral("abcdÉ"), QStringLiteral("ABCDé"), true},
        {QStringLiteral("\u212Aey"), QStringLiteral("KEY"), true}, // Kelvin sign: "key"
        {QString(128, QLatin1Char('q')), QString(128, QLatin1Char('Q')), true},
        {QString(129, QLatin1Char('q')), QString(129, QLatin1Char('Q')), true},
    };
    for (qsizetype length = 1; length <= 9; ++length)
        cases.push_back({alphabet.left(length), alphabet.left(length).toUpper(), true});
    for (const Case& c : cases) {
        // A fresh index for each case keeps the cases from finding each other's keys.
        DictionaryIndex index;
        index.add(c.stored, QStringLiteral("text"));
        EXPECT_EQ(index.word(c.asked), c.found ? QStringLiteral("text") : QString())
            << qPrintable(c.stored) << " asked as " << qPrintable(c.asked);
    }
}
