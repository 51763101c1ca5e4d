/*
 * Checks the ANSI code page conversions: every byte survives a round trip, sample Windows-1252
 * positions map both ways, and characters missing from the page become '?'.
 */
#include "machine/AnsiCodePage.h"

#include <gtest/gtest.h>

using namespace zrv;

TEST(AnsiCodePage, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = ansi::toUnicode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(ansi::fromUnicode(text), all);
}

TEST(AnsiCodePage, MapsTheWindows1252Specials)
{
    struct Case
    {
        unsigned char code;
        char16_t unicode;
    };
    // 0x81 has no Windows-1252 character and maps to U+0081, which keeps the round trip lossless.
    const Case cases[] = {{0x80, u'\u20AC'}, {0x9F, u'\u0178'}, {0xE9, u'\u00E9'},
                          {0x81, u'\u0081'}, {0x41, u'A'},      {0x00, u'\0'}};
    for (const Case& c : cases) {
        EXPECT_EQ(ansi::charOf(c.code).unicode(), c.unicode) << int(c.code);
        EXPECT_EQ(ansi::codeOf(QChar(c.unicode)), c.code) << int(c.code);
    }
}

TEST(AnsiCodePage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(ansi::fromUnicode(QStringLiteral("a\u4E2Dz\u0416")), QByteArray("a?z?"));
}
