#include "RegDataText.h"

#include "ToolError.h"

#include <QtEndian>
#include <algorithm>
#include <array>

namespace zrv::tools::RegDataText {
namespace {

constexpr std::uint32_t kDwordBigEndian = 5;

struct TypeName
{
    std::uint32_t type;
    const char* name;
    bool writable; // reg add takes it
};

constexpr std::array<TypeName, 13> kTypes{{
    {REG_NONE, "REG_NONE", true},
    {REG_SZ, "REG_SZ", true},
    {REG_EXPAND_SZ, "REG_EXPAND_SZ", true},
    {REG_BINARY, "REG_BINARY", true},
    {REG_DWORD, "REG_DWORD", true},
    {REG_DWORD, "REG_DWORD_LITTLE_ENDIAN", true},
    {kDwordBigEndian, "REG_DWORD_BIG_ENDIAN", true},
    {6, "REG_LINK", false},
    {REG_MULTI_SZ, "REG_MULTI_SZ", true},
    {8, "REG_RESOURCE_LIST", false},
    {9, "REG_FULL_RESOURCE_DESCRIPTOR", false},
    {10, "REG_RESOURCE_REQUIREMENTS_LIST", false},
    {REG_QWORD, "REG_QWORD", true},
}};

[[noreturn]] void badNumber()
{
    throw ToolError(QStringLiteral("Invalid syntax. Specify valid numeric value for '/d'."));
}

// Decimal or 0x hexadecimal, at most the given number of bits.
quint64 parseNumber(const QString& text, int bits)
{
    bool ok = false;
    const bool hex = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive);
    const quint64 number = hex ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    if (!ok || (bits < 64 && number >> bits != 0))
        badNumber();
    return number;
}

QByteArray parseHex(const QString& text)
{
    const bool allHex = std::all_of(text.begin(), text.end(), [](QChar c) {
        return QStringLiteral("0123456789abcdefABCDEF").contains(c);
    });
    if (!allHex || text.size() % 2 != 0)
        throw ToolError(QStringLiteral("Invalid syntax. /d takes an even number of hex digits."));
    return QByteArray::fromHex(text.toLatin1());
}

QByteArray multiString(const QString& data, const QString& separator)
{
    QString joined;
    if (!data.isEmpty()) {
        for (const QString& item : data.split(separator))
            joined += item + QChar(u'\0');
    }
    return RegValue::string({}, joined).data;
}

} // namespace

QString typeName(std::uint32_t type)
{
    for (const TypeName& entry : kTypes) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    return QStringLiteral("0x%1").arg(type, 0, 16);
}

std::optional<std::uint32_t> typeOf(const QString& name)
{
    for (const TypeName& entry : kTypes) {
        if (entry.writable && name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    return std::nullopt;
}

QString queryData(const RegValue& value)
{
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case 6:
        return value.text();
    case REG_MULTI_SZ: {
        QStringList items = value.characters().split(QChar(u'\0'));
        while (!items.isEmpty() && items.last().isEmpty())
            items.removeLast();
        return items.join(QStringLiteral("\\0"));
    }
    case REG_DWORD:
        return QStringLiteral("0x%1").arg(value.number(), 0, 16);
    case kDwordBigEndian:
        return QStringLiteral("0x%1").arg(qFromBigEndian(value.number()), 0, 16);
    case REG_QWORD: {
        std::array<char, 8> bytes{};
        std::copy_n(value.data.constData(), std::min<qsizetype>(value.data.size(), 8),
                    bytes.begin());
        return QStringLiteral("0x%1").arg(qFromLittleEndian<quint64>(bytes.data()), 0, 16);
    }
    default:
        return QString::fromLatin1(value.data.toHex().toUpper());
    }
}

RegValue parse(const QString& name, std::uint32_t type, const QString& data,
               const QString& separator)
{
    RegValue value{name, type, {}};
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        value.data = RegValue::string(name, data).data;
        break;
    case REG_MULTI_SZ:
        value.data = multiString(data, separator);
        break;
    case REG_DWORD:
    case kDwordBigEndian: {
        const auto number =
            static_cast<std::uint32_t>(parseNumber(data.isEmpty() ? "0" : data, 32));
        value.data = RegValue::dword(name, type == REG_DWORD ? number : qToBigEndian(number)).data;
        break;
    }
    case REG_QWORD:
        value.data = QByteArray(8, '\0');
        qToLittleEndian<quint64>(parseNumber(data.isEmpty() ? "0" : data, 64), value.data.data());
        break;
    default:
        value.data = parseHex(data);
    }
    return value;
}

} // namespace zrv::tools::RegDataText
