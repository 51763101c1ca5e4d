/*
 * Checks the entity decoding applied to dictionary texts. decodeDictionaryText runs both stages on
 * text as the XML parser returns it. decodeEntities runs the first stage with a separator passed
 * in. decodeNamedEntities replaces named references from its Latin-1-based table, editing the
 * string in place. Bad numeric references throw ComError with a VbError number.
 */
#include "EntityDecoding.h"
#include "com/ComError.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace zrv;

namespace {

struct DecodeCase
{
    const char16_t* text; // as the XML parser hands it over
    const char16_t* expected;
};

// In the first stage a known name after &, or even with no & at all as in "lt;x", becomes its
// character, and an & that cannot be used is dropped. The second stage replaces named references.
// So "&amp;eacute;" becomes "&eacute;" and then é, while "Caf&eacute;" loses its & in the first
// stage and stays "Cafeacute;". "&#66.5;" and "&#65.5;" both give code 66, "B". "&nbsp;" gives a
// plain space, but "&amp;nbsp;" gives U+00A0.
const DecodeCase DecodeCases[] = {
    {u"a<br>b", u"a\r\nb"},
    {u"a&lt;br&gt;b", u"a\r\nb"},
    {u"a<BR>b", u"a<BR>b"},
    {u"Caf&amp;eacute;", u"Caf\u00E9"},
    {u"Caf&eacute;", u"Cafeacute;"},
    {u"Tom & Jerry", u"Tom  Jerry"},
    {u"lt;x", u"<x"},
    {u"#65;x", u"Ax"},
    {u"&#233;", u"\u00E9"},
    {u"&#128;", u"\u20AC"}, // the ANSI code page, not Latin-1
    {u"&#66.5;&#65.5;", u"BB"},
    {u"&#65", u"#65"},
    {u"   ", u"   "},
    {u"", u""},
    {u"&nbsp;x", u" x"},
    {u"&amp;nbsp;x", u"\u00A0x"},
    {u"&quot;hi&quot;", u"\"hi\""},
    {u"&amp;quot;", u"\""},
    {u"&amp;amp;", u"&&amp;"},
    {u"&NBSP;x", u"NBSP;x"},
    {u"x;y&z", u"x;yz"},
    {u"a&&b", u"ab"},
    {u"&amp;lt;b&amp;gt;", u"<b>"},
    {u"&amp;trade; &amp;hibar; &amp;szlig;", u"\u2122 \u00AF \u00DF"},
    {u"&amp;ETH;&amp;THORN;", u"&ETH;&THORN;"},
};

} // namespace

TEST(EntityDecoding, DecodesDictionaryTextsInBothStages)
{
    for (const DecodeCase& c : DecodeCases)
        EXPECT_EQ(decodeDictionaryText(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

// Digits that are missing or not numbers give TypeMismatch. Values outside 0 to 255, such as 256
// or -1, give InvalidProcedureCall.
TEST(EntityDecoding, BadNumericReferenceFailsTheLookup)
{
    struct Case
    {
        const char16_t* text;
        std::int32_t number;
    };
    const Case cases[] = {
        {u"&#abc;", VbError::TypeMismatch},
        {u"&#;", VbError::TypeMismatch},
        {u"x&#256;", VbError::InvalidProcedureCall},
        {u"&#-1;", VbError::InvalidProcedureCall},
    };
    for (const Case& c : cases) {
        try {
            decodeDictionaryText(QString::fromUtf16(c.text));
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "no error for " << QString::fromUtf16(c.text).toStdString();
        } catch (const ComError& error) {
            EXPECT_EQ(error.number(), c.number) << QString::fromUtf16(c.text).toStdString();
        }
    }
}

TEST(EntityDecoding, FirstStageKeepsTheSeparatorItIsGiven)
{
    // With '|' as the separator, "|amp;" gives the separator itself and "|lt;" gives "<".
    EXPECT_EQ(decodeEntities(QStringLiteral("a|amp;b|lt;"), QLatin1Char('|')),
              QStringLiteral("a|b<"));
}

// Every Latin-1 name from U+00A0 on, in code order; U+00D0 and U+00DE have no row.
TEST(EntityDecoding, NamedReferencesCoverTheLatin1Table)
{
    // The 96 names cover U+00A0 to U+00FF, so the i-th name maps to 0xA0 + i; "copy" has index 9
    // and maps to U+00A9.
    const QStringList names =
        QStringLiteral(
            "nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr "
            "deg plusmn sup2 sup3 acute micro para middot cedil sup1 ordm raquo frac14 frac12 "
            "frac34 iquest "
            "Agrave Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml Igrave "
            "Iacute Icirc Iuml "
            "ETH Ntilde Ograve Oacute Ocirc Otilde Ouml times Oslash Ugrave Uacute Ucirc Uuml "
            "Yacute THORN szlig "
            "agrave aacute acirc atilde auml aring aelig ccedil egrave eacute ecirc euml igrave "
            "iacute icirc iuml "
            "eth ntilde ograve oacute ocirc otilde ouml divide oslash ugrave uacute ucirc uuml "
            "yacute thorn yuml")
            .split(QLatin1Char(' '));
    ASSERT_EQ(names.size(), 96);
    for (int i = 0; i < names.size(); ++i) {
        QString text = QLatin1Char('&') + names[i] + QLatin1Char(';');
        const QString original = text;
        // ETH and THORN sit at 0xD0 and 0xDE; having no row, they come back as written.
        const bool hasRow = names[i] != QLatin1String("ETH") && names[i] != QLatin1String("THORN");
        EXPECT_EQ(decodeNamedEntities(text), hasRow ? QString(QChar(0xA0 + i)) : original)
            << names[i].toStdString();
    }
}

// Unlike the full decoding, an unknown or wrongly cased name keeps its &, and a reference with no
// semicolon is not touched.
TEST(EntityDecoding, NamedReferencesAreReplacedRowByRowInPlace)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"&amp;", u"&&amp;"},
        {u"&amp;eacute;", u"&&amp;eacute;"},
        {u"&quot;&lt;&gt;&trade;&hibar;", u"\"<>\u2122\u00AF"},
        {u"&Eacute;&eacute;&EACUTE;", u"\u00C9\u00E9&EACUTE;"},
        {u"&eacute;&eacute", u"\u00E9&eacute"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf16(c.text);
        const QString& returned = decodeNamedEntities(text);
        // The function returns a reference to its own argument, not a copy.
        EXPECT_EQ(&returned, &text);
        EXPECT_EQ(text, QString::fromUtf16(c.expected)) << QString::fromUtf16(c.text).toStdString();
    }
}
