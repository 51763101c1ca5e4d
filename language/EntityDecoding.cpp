#include "EntityDecoding.h"

#include "EngineErrors.h"
#include "NumericText.h"
#include "machine/AnsiCodePage.h"

#include <QStringList>
#include <array>
#include <cmath>
#include <optional>

namespace zrv {
namespace {

QChar ansiCharacter(const QString& number)
{
    const std::optional<double> value = readNumber(number);
    if (!value)
        throw EngineError::typeMismatch();
    // The platform rounds half to even before it takes the code.
    const double code = std::nearbyint(*value);
    if (code < 0 || code > 255)
        throw EngineError::raise(VbError::InvalidProcedureCall,
                                 QStringLiteral("Invalid procedure call or argument"));
    return ansi::charOf(static_cast<unsigned char>(code));
}

// A piece is the text after one separator: a reference name up to its ";" and the rest.
QString decodePiece(const QString& piece, QChar separator)
{
    const qsizetype end = piece.indexOf(QLatin1Char(';'));
    if (end < 0)
        return piece;
    const QStringView name = QStringView(piece).left(end + 1);
    const QStringView rest = QStringView(piece).mid(end + 1);
    QString head;
    if (name == u"nbsp;")
        head = QStringLiteral(" ");
    else if (name == u"quot;")
        head = QStringLiteral("\"");
    else if (name == u"amp;")
        head = separator;
    else if (name == u"lt;")
        head = QStringLiteral("<");
    else if (name == u"gt;")
        head = QStringLiteral(">");
    else if (name.startsWith(u'#'))
        head = ansiCharacter(name.mid(1, end - 1).toString());
    else
        return piece;
    return head.append(rest);
}

struct NamedEntity
{
    const char16_t* name;
    const char16_t* replacement;
};

// In this order: later rows see what earlier ones made. "&amp;" keeps an "&amp;"
// behind its ampersand, so no later row ever sees a reference it made itself.
constexpr std::array<NamedEntity, 100> NamedEntities{{
    {u"&quot;", u"\""},       {u"&amp;", u"&&amp;"},    {u"&lt;", u"<"},
    {u"&gt;", u">"},          {u"&trade;", u"\u2122"},  {u"&nbsp;", u"\u00A0"},
    {u"&iexcl;", u"\u00A1"},  {u"&cent;", u"\u00A2"},   {u"&pound;", u"\u00A3"},
    {u"&curren;", u"\u00A4"}, {u"&yen;", u"\u00A5"},    {u"&brvbar;", u"\u00A6"},
    {u"&sect;", u"\u00A7"},   {u"&uml;", u"\u00A8"},    {u"&copy;", u"\u00A9"},
    {u"&ordf;", u"\u00AA"},   {u"&laquo;", u"\u00AB"},  {u"&not;", u"\u00AC"},
    {u"&shy;", u"\u00AD"},    {u"&reg;", u"\u00AE"},    {u"&macr;", u"\u00AF"},
    {u"&hibar;", u"\u00AF"},  {u"&deg;", u"\u00B0"},    {u"&plusmn;", u"\u00B1"},
    {u"&sup2;", u"\u00B2"},   {u"&sup3;", u"\u00B3"},   {u"&acute;", u"\u00B4"},
    {u"&micro;", u"\u00B5"},  {u"&para;", u"\u00B6"},   {u"&middot;", u"\u00B7"},
    {u"&cedil;", u"\u00B8"},  {u"&sup1;", u"\u00B9"},   {u"&ordm;", u"\u00BA"},
    {u"&raquo;", u"\u00BB"},  {u"&frac14;", u"\u00BC"}, {u"&frac12;", u"\u00BD"},
    {u"&frac34;", u"\u00BE"}, {u"&iquest;", u"\u00BF"}, {u"&Agrave;", u"\u00C0"},
    {u"&Aacute;", u"\u00C1"}, {u"&Acirc;", u"\u00C2"},  {u"&Atilde;", u"\u00C3"},
    {u"&Auml;", u"\u00C4"},   {u"&Aring;", u"\u00C5"},  {u"&AElig;", u"\u00C6"},
    {u"&Ccedil;", u"\u00C7"}, {u"&Egrave;", u"\u00C8"}, {u"&Eacute;", u"\u00C9"},
    {u"&Ecirc;", u"\u00CA"},  {u"&Euml;", u"\u00CB"},   {u"&Igrave;", u"\u00CC"},
    {u"&Iacute;", u"\u00CD"}, {u"&Icirc;", u"\u00CE"},  {u"&Iuml;", u"\u00CF"},
    {u"&Ntilde;", u"\u00D1"}, {u"&Ograve;", u"\u00D2"}, {u"&Oacute;", u"\u00D3"},
    {u"&Ocirc;", u"\u00D4"},  {u"&Otilde;", u"\u00D5"}, {u"&Ouml;", u"\u00D6"},
    {u"&times;", u"\u00D7"},  {u"&Oslash;", u"\u00D8"}, {u"&Ugrave;", u"\u00D9"},
    {u"&Uacute;", u"\u00DA"}, {u"&Ucirc;", u"\u00DB"},  {u"&Uuml;", u"\u00DC"},
    {u"&Yacute;", u"\u00DD"}, {u"&szlig;", u"\u00DF"},  {u"&agrave;", u"\u00E0"},
    {u"&aacute;", u"\u00E1"}, {u"&acirc;", u"\u00E2"},  {u"&atilde;", u"\u00E3"},
    {u"&auml;", u"\u00E4"},   {u"&aring;", u"\u00E5"},  {u"&aelig;", u"\u00E6"},
    {u"&ccedil;", u"\u00E7"}, {u"&egrave;", u"\u00E8"}, {u"&eacute;", u"\u00E9"},
    {u"&ecirc;", u"\u00EA"},  {u"&euml;", u"\u00EB"},   {u"&igrave;", u"\u00EC"},
    {u"&iacute;", u"\u00ED"}, {u"&icirc;", u"\u00EE"},  {u"&iuml;", u"\u00EF"},
    {u"&eth;", u"\u00F0"},    {u"&ntilde;", u"\u00F1"}, {u"&ograve;", u"\u00F2"},
    {u"&oacute;", u"\u00F3"}, {u"&ocirc;", u"\u00F4"},  {u"&otilde;", u"\u00F5"},
    {u"&ouml;", u"\u00F6"},   {u"&divide;", u"\u00F7"}, {u"&oslash;", u"\u00F8"},
    {u"&ugrave;", u"\u00F9"}, {u"&uacute;", u"\u00FA"}, {u"&ucirc;", u"\u00FB"},
    {u"&uuml;", u"\u00FC"},   {u"&yacute;", u"\u00FD"}, {u"&thorn;", u"\u00FE"},
    {u"&yuml;", u"\u00FF"},
}};

} // namespace

QString decodeEntities(const QString& text, QChar separator)
{
    if (text.trimmed().isEmpty())
        return text;
    QString decoded;
    decoded.reserve(text.size());
    for (const QString& piece : text.split(separator))
        decoded += decodePiece(piece, separator);
    return decoded;
}

QString& decodeNamedEntities(QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    for (const NamedEntity& entity : NamedEntities) {
        const QStringView name(entity.name);
        const QStringView replacement(entity.replacement);
        text.replace(name.data(), name.size(), replacement.data(), replacement.size());
    }
    return text;
}

QString decodeDictionaryText(const QString& text)
{
    QString decoded = decodeEntities(text, QLatin1Char('&'));
    decoded.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"));
    return decodeNamedEntities(decoded);
}

} // namespace zrv
