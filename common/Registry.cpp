#include "Registry.h"

#include "com/ComError.h"
#include "machine/AnsiCodePage.h"
#include "machine/Debug.h"
#include "machine/Machine.h"
#include "registry/RegistryStore.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace zrv {
namespace {

RegistryStore& registry()
{
    return Machine::current().registry();
}

// The helpers report nothing to their callers; a name beyond the platform's limits
// and a write the user's rights forbid are worth a line on the debug channel.
void traceRefusal(long status, const char* helper, std::uint32_t root)
{
    if (status == ERROR_INVALID_PARAMETER)
        trace(QStringLiteral("%1 under %2 refused: %3")
                  .arg(QLatin1String(helper), KeyPath::rootName(root), RegistryLimits::text()));
    else if (status == ERROR_ACCESS_DENIED)
        trace(QStringLiteral("%1 under %2 refused: access is denied")
                  .arg(QLatin1String(helper), KeyPath::rootName(root)));
}

// What the registry's ANSI entry points make of a text: one byte per character.
QString throughAnsi(const QString& text)
{
    // ASCII reads back as it is.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text;
    return ansi::toUnicode(ansi::fromUnicode(text));
}

// Only spaces, as the language's Trim removes.
QStringView trimSpaces(QStringView text)
{
    while (text.startsWith(u' '))
        text = text.mid(1);
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

qsizetype skipDigits(QStringView text, qsizetype at, QByteArray& out)
{
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
        out += static_cast<char>(text[at++].unicode());
    return at;
}

// A text reads as a number when it is, between spaces: a sign, digits with a decimal
// part after the user locale's separator (or only the part after it), and an
// exponent. Hexadecimal forms, thousands separators and currency signs stay text.
std::optional<double> parseNumber(QStringView text)
{
    text = trimSpaces(text);
    QByteArray plain; // the same number in the C locale's spelling
    qsizetype at = 0;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        plain += static_cast<char>(text[at++].unicode());
    const qsizetype integerStart = plain.size();
    at = skipDigits(text, at, plain);
    bool anyDigit = plain.size() > integerStart;
    const QString separator = QLocale::system().decimalPoint();
    if (text.mid(at).startsWith(separator)) {
        plain += '.';
        const qsizetype fractionStart = plain.size();
        at = skipDigits(text, at + separator.size(), plain);
        anyDigit = anyDigit || plain.size() > fractionStart;
    }
    if (!anyDigit)
        return std::nullopt;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        plain += 'e';
        ++at;
        if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
            plain += static_cast<char>(text[at++].unicode());
        const qsizetype exponentStart = plain.size();
        at = skipDigits(text, at, plain);
        if (plain.size() == exponentStart)
            return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    // In the C locale whatever the process's is; infinite when too large, which the
    // conversion to 32 bits then reports as an overflow.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(plain.constData(), nullptr, cLocale);
}

// The number a variant stands for, or nothing when it is text. Empty counts as 0 and
// True as -1, as the language's numeric test and conversion take them.
std::optional<double> numberOf(const QVariant& data)
{
    switch (data.typeId()) {
    case QMetaType::UnknownType:
        return 0.0;
    case QMetaType::Bool:
        return data.toBool() ? -1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return data.toDouble();
    default:
        return parseNumber(data.toString());
    }
}

// Rounds half to even; nothing when the result does not fit 32 bits.
std::optional<std::int32_t> toLong(double number)
{
    const double rounded = std::nearbyint(number);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

// The key is looked up by the query itself: a separate open would only look it up twice.
OpenKey openKey(std::uint32_t root, const QString& path)
{
    return {root, throughAnsi(path)};
}

} // namespace

QVariant createKey(std::uint32_t root, const QString& path)
{
    traceRefusal(registry().createKey(root, throughAnsi(path)), "createKey", root);
    return {};
}

long writeKeyValue(std::uint32_t root, const QString& path, const QString& name,
                   const QVariant& data)
{
    const QString ansiPath = throughAnsi(path);
    const QString ansiName = throughAnsi(name);
    if (const std::optional<double> number = numberOf(data)) {
        const std::optional<std::int32_t> dword = toLong(*number);
        if (!dword) {
            registry().createKey(root, ansiPath);
            throw ComError(VbError::Overflow, QCoreApplication::applicationName(),
                           QStringLiteral("Overflow"));
        }
        return registry().createKeyAndSetValue(
            root, ansiPath, RegValue::dword(ansiName, static_cast<std::uint32_t>(*dword)));
    }
    const QString text = throughAnsi(trimSpaces(data.toString()).toString());
    return registry().createKeyAndSetValue(root, ansiPath, RegValue::string(ansiName, text));
}

void setKeyValue(std::uint32_t root, const QString& path, const QString& name, const QVariant& data)
{
    traceRefusal(writeKeyValue(root, path, name, data), "setKeyValue", root);
}

long queryOpenKeyValue(const OpenKey& key, const QString& name, QVariant& value)
{
    if (!key.isOpen())
        return ERROR_INVALID_HANDLE;
    RegValue stored;
    if (const long status = registry().queryValue(key.root, key.path, throughAnsi(name), stored))
        return status;
    switch (stored.type) {
    case REG_SZ:
        value = throughAnsi(stored.characters());
        return ERROR_SUCCESS;
    case REG_DWORD:
        value = static_cast<int>(stored.number());
        return ERROR_SUCCESS;
    default:
        return -1;
    }
}

QVariant readKeyValue(std::uint32_t& root, const QString& path, QString& name)
{
    try {
        QVariant value;
        queryOpenKeyValue(openKey(root, path), name, value);
        if (value.typeId() == QMetaType::QString) {
            QString text = value.toString();
            if (text.endsWith(QChar(u'\0')))
                text.chop(1);
            value = text;
        }
        return value;
    } catch (...) {
        return QStringLiteral("");
    }
}

QVariant getKeyValue(std::uint32_t root, const QString& path, const QString& name)
{
    const QVariant emptyText = QStringLiteral("");
    RegValue stored;
    if (registry().queryValue(root, throughAnsi(path), throughAnsi(name), stored) != ERROR_SUCCESS)
        return emptyText;
    switch (stored.type) {
    case REG_SZ:
        return throughAnsi(stored.text());
    case REG_DWORD:
        return static_cast<int>(stored.number());
    default:
        return emptyText;
    }
}

} // namespace zrv
