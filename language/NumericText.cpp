#include "NumericText.h"

#include <QRegularExpression>

namespace zrv {
namespace {

std::optional<double> readWithPattern(const QString& digits, const QRegularExpression& pattern,
                                      int base)
{
    if (!pattern.match(digits).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, base);
    return ok ? std::optional<double>(static_cast<double>(value)) : std::nullopt;
}

} // namespace

std::optional<double> readNumber(const QString& text)
{
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9a-fA-F]{1,8}$"));
    static const QRegularExpression octalDigits(QStringLiteral("^[0-7]{1,11}$"));
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?$"));

    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("&h"), Qt::CaseInsensitive))
        return readWithPattern(trimmed.mid(2), hexDigits, 16);
    if (trimmed.startsWith(QLatin1String("&o"), Qt::CaseInsensitive))
        return readWithPattern(trimmed.mid(2), octalDigits, 8);
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    QString normal = trimmed;
    normal.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    bool ok = false;
    const double value = normal.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace zrv
