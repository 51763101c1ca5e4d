#include "Base64Class.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using zrv::Base64Class;

namespace {

struct EncodeCase
{
    QByteArray bytes;
    QString encoded;
};

TEST(Base64ClassTest, EncodesWithPaddingAndLinesOf76)
{
    const QString line76 = QString("YWJj").repeated(19);
    const EncodeCase cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {QByteArray("abc").repeated(19), line76}, // 57 bytes: one full line, no break
        {QByteArray("abc").repeated(19) + "a", line76 + "\r\nYQ=="}, // 58 bytes
        {QByteArray("abc").repeated(38), line76 + "\r\n" + line76},  // no break after the last line
        {QByteArray("abc").repeated(38) + "ab", line76 + "\r\n" + line76 + "\r\nYWI="},
    };
    const Base64Class codec;
    for (const EncodeCase& c : cases)
        EXPECT_EQ(codec.EncodeByteArray(c.bytes), c.encoded) << c.bytes.size() << " bytes";
}

struct DecodeCase
{
    QString encoded;
    QByteArray bytes;
};

TEST(Base64ClassTest, DecodesLeniently)
{
    const DecodeCase cases[] = {
        {"", ""},
        {"YWJj", "abc"},
        {"YWI=", "ab"},
        {"YWI", "ab"},
        {"YQ==", "a"},
        {"YQ", "a"},
        {"Y", ""},                           // a lone trailing symbol is dropped
        {"YWJj\r\nYWJj", "abcabc"},          // CR LF pairs are removed
        {"YW Jj", QByteArray("a`\x09", 3)},  // a blank counts as the value 0
        {"YW\nJj", QByteArray("a`\x09", 3)}, // so does a lone LF
        {"YW\rJj", QByteArray("a`\x09", 3)}, // and a lone CR
        {"Y=W=J=j", "abc"},                  // "=" is removed wherever it is
        {"AAAA", QByteArray(3, '\0')},
    };
    const Base64Class codec;
    for (const DecodeCase& c : cases)
        EXPECT_EQ(codec.DecodeToByteArray(c.encoded).toHex(), c.bytes.toHex())
            << c.encoded.toStdString();
}

TEST(Base64ClassTest, EveryByteSurvivesARoundTripOverSeveralLines)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    const Base64Class codec;
    const QString encoded = codec.EncodeByteArray(all);
    EXPECT_EQ(encoded.count("\r\n"), 4);
    EXPECT_EQ(codec.DecodeToByteArray(encoded), all);
}

TEST(Base64ClassTest, TextGoesThroughTheAnsiCodePage)
{
    const Base64Class codec;
    EXPECT_EQ(codec.EncodeString(QString::fromUtf8("\xC3\xA9\xE2\x82\xAC")),
              "6YA="); // é € -> E9 80
    EXPECT_EQ(codec.DecodeToString("6YA="), QString::fromUtf8("\xC3\xA9\xE2\x82\xAC"));
}

} // namespace
