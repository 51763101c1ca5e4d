#include "DictionaryIndex.h"

#include <gtest/gtest.h>

using namespace zrv;

TEST(DictionaryIndex, FirstEntryOfAKeyWinsWhateverTheLetterCase)
{
    DictionaryIndex index;
    const QString longKey = QString(200, QLatin1Char('K'));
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
    EXPECT_EQ(index.word(QStringLiteral("CdRelease_Key")), QString());
    EXPECT_EQ(index.word(QString()), QString());
    EXPECT_EQ(DictionaryIndex().word(QStringLiteral("any")), QString());
}
