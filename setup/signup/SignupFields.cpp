/*
 * Converts the hidden-field values read from a sign-up page into text, numbers and flags. Every
 * lookup returns an empty optional for a field that is missing or does not convert. Also pulls the
 * new address out of a page's visible text and formats step numbers without locale.
 */
#include "signup/SignupFields.h"

#include <QRegularExpression>
#include <charconv>

namespace zrv::setup {

QStringList SignupFields::names()
{
    return {QLatin1String(SubmitCode),  QLatin1String(TotalSteps), QLatin1String(Scrollbar),
            QLatin1String(CurrentStep), QLatin1String(ButtonBack), QLatin1String(ButtonNext)};
}

// The name must be Latin-1, because it is wrapped as QLatin1String before the lookup.
std::optional<QString> SignupFields::text(const char* name) const
{
    const auto found = m_values.find(QLatin1String(name));
    if (found == m_values.end())
        return std::nullopt;
    return *found;
}

std::optional<float> SignupFields::number(const char* name) const
{
    const auto value = text(name);
    if (!value)
        return std::nullopt;
    bool ok = false;
    // QString's own conversion reads the C locale's form, never the user's.
    const float number = value->trimmed().toFloat(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<bool> SignupFields::flag(const char* name) const
{
    const auto value = text(name);
    if (!value)
        return std::nullopt;
    const QString word = value->trimmed();
    if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // For example, " 0 " gives false and "2" gives true, while "yes" converts to nothing.
    const double number = word.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0;
}

QString addressInPageText(const QString& text)
{
    // Words are split on single spaces, and index 0 is never tried. Only the first word holding
    // "@" is checked: a word made of the address, then a line break and more text, keeps only the
    // part before the break.
    const QStringList words = text.split(QLatin1Char(' '));
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (!words.at(i).contains(QLatin1Char('@')))
            continue;
        QString word = words.at(i).trimmed();
        const qsizetype lineBreak = word.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (lineBreak >= 0)
            word.truncate(lineBreak);
        else if (word.endsWith(QLatin1String("To")))
            word.chop(2);
        static const QRegularExpression address(
            QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
        // A candidate that fails the pattern gives an empty result; later words are not tried.
        return address.match(word).hasMatch() ? word : QString();
    }
    return {};
}

QString stepText(float step)
{
    // The shortest form that reads back as the same 32-bit value: 3.1, not 3.0999999.
    char digits[32];
    // to_chars ignores the locale and writes no terminator, so the length is taken from the
    // returned pointer. Thirty-two characters is more than any float's shortest form needs.
    const auto end = std::to_chars(digits, digits + sizeof digits, step).ptr;
    return QString::fromLatin1(digits, end - digits);
}

} // namespace zrv::setup
