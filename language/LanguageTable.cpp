#include "LanguageTable.h"

#include "NumericText.h"

#include <algorithm>
#include <array>

namespace zrv {
namespace {

// Code pages first, then the language identifiers by primary language and sublanguage.
constexpr std::array<LanguageRow, 117> Rows{{
    {u"03a4", u"Japan"},        {u"03b5", u"Korea"},     {u"03b6", u"Taiwan"},
    {u"04b0", u"Unicode"},      {u"04e2", u"Latin-2"},   {u"04e3", u"Cyrillic"},
    {u"04e4", u"Multilingual"}, {u"04e5", u"Greek"},     {u"04e6", u"Turkish"},
    {u"04e7", u"Hebrew"},       {u"04e8", u"Arabic"},    {u"0400", u"english"},
    {u"0401", u"Arabic"},       {u"0801", u"Arabic"},    {u"0c01", u"Arabic"},
    {u"1001", u"Arabic"},       {u"1401", u"Arabic"},    {u"1801", u"Arabic"},
    {u"1c01", u"Arabic"},       {u"2001", u"Arabic"},    {u"2401", u"Arabic"},
    {u"2801", u"Arabic"},       {u"2c01", u"Arabic"},    {u"3001", u"Arabic"},
    {u"3401", u"Arabic"},       {u"3801", u"Arabic"},    {u"3c01", u"Arabic"},
    {u"4001", u"Arabic"},       {u"0402", u"Bulgarian"}, {u"0403", u"Catalan"},
    {u"0404", u"Chinese"},      {u"0804", u"Chinese"},   {u"0c04", u"Chinese"},
    {u"1004", u"Chinese"},      {u"0405", u"Czech"},     {u"0406", u"Danish"},
    {u"0407", u"German"},       {u"0807", u"German"},    {u"0c07", u"German"},
    {u"1007", u"German"},       {u"1407", u"German"},    {u"0408", u"Greek"},
    {u"0409", u"english"},      {u"0809", u"english"},   {u"0c09", u"english"},
    {u"1009", u"english"},      {u"1409", u"english"},   {u"1809", u"english"},
    {u"1c09", u"english"},      {u"2009", u"english"},   {u"2409", u"english"},
    {u"2809", u"english"},      {u"2c09", u"english"},   {u"040a", u"Spanish"},
    {u"080a", u"Spanish"},      {u"0c0a", u"Spanish"},   {u"100a", u"Spanish"},
    {u"140a", u"Spanish"},      {u"180a", u"Spanish"},   {u"1c0a", u"Spanish"},
    {u"200a", u"Spanish"},      {u"240a", u"Spanish"},   {u"280a", u"Spanish"},
    {u"2c0a", u"Spanish"},      {u"300a", u"Spanish"},   {u"340a", u"Spanish"},
    {u"380a", u"Spanish"},      {u"3c0a", u"Spanish"},   {u"400a", u"Spanish"},
    {u"440a", u"Spanish"},      {u"480a", u"Spanish"},   {u"4c0a", u"Spanish"},
    {u"500a", u"Spanish"},      {u"040b", u"Finnish"},   {u"040c", u"french"},
    {u"080c", u"french"},       {u"0c0c", u"french"},    {u"100c", u"french"},
    {u"140c", u"french"},       {u"040d", u"Hebrew"},    {u"040e", u"Hungarian"},
    {u"040f", u"Icelandic"},    {u"0410", u"Italian"},   {u"0810", u"Italian"},
    {u"0411", u"Japanese"},     {u"0412", u"Korean"},    {u"0812", u"Korean"},
    {u"0413", u"Dutch"},        {u"0813", u"Dutch"},     {u"0414", u"Norwegian"},
    {u"0814", u"Norwegian"},    {u"0415", u"Polish"},    {u"0416", u"Portuguese"},
    {u"0816", u"Portuguese"},   {u"0418", u"Romanian"},  {u"0419", u"Russian"},
    {u"041a", u"Croatian"},     {u"081a", u"Serbian"},   {u"0c1a", u"Serbian"},
    {u"041b", u"Slovak"},       {u"041c", u"Albanian"},  {u"041d", u"Swedish"},
    {u"081d", u"Swedish"},      {u"041e", u"Thai"},      {u"041f", u"Turkish"},
    {u"0421", u"Indonesian"},   {u"0422", u"Ukrainian"}, {u"0423", u"Belarusian"},
    {u"0424", u"Slovenian"},    {u"0425", u"Estonian"},  {u"0426", u"Latvian"},
    {u"0427", u"Lithuanian"},   {u"0429", u"Farsi"},     {u"042a", u"Vietnamese"},
    {u"042d", u"Basque"},       {u"0436", u"Afrikaans"}, {u"0438", u"Faeroese"},
}};

QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

std::span<const LanguageRow> languageTable()
{
    return Rows;
}

QString languageById(QString& langId)
{
    langId = trimSpaces(langId);
    if (langId.size() < 4)
        langId.prepend(QLatin1Char('0'));
    const QString key = langId.toLower();
    const auto row = std::find_if(Rows.begin(), Rows.end(), [&key](const LanguageRow& r) {
        return key == QStringView(r.key);
    });
    if (row != Rows.end())
        return QString::fromUtf16(row->name);
    // A key no row holds: only one that reads as zero means anything, whether or
    // not the rest holds hexadecimal letters.
    const std::optional<double> number = readNumber(key);
    return number && *number == 0 ? QStringLiteral("english") : QString();
}

QString localDefaultLanguage(std::uint16_t languageId)
{
    QString hex = QString::number(languageId, 16).toUpper();
    return languageById(hex).toUpper();
}

} // namespace zrv
