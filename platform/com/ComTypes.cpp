/*
 * Converts between automation error numbers and control-facility HRESULTs, and gives Guid its
 * upper-case braced text, its parse from Qt strings and its hash.
 */
#include "com/ComTypes.h"

#include <QHashFunctions>

namespace zrv {

namespace {
constexpr std::uint32_t ControlFacility = 0x800A0000u;
}

HRESULT hresultFromErrorNumber(std::int32_t number)
{
    // Only numbers 1 to 0xFFFF fit the low word: 9 gives 0x800A0009, while 0, negatives and larger
    // values come back unchanged.
    if (number > 0 && number <= 0xFFFF)
        return hresult(ControlFacility | static_cast<std::uint32_t>(number));
    return number;
}

std::int32_t errorNumberFromHresult(HRESULT hr)
{
    const auto code = static_cast<std::uint32_t>(hr);
    // The inverse: 0x800A0009 yields 9, and any status outside the facility passes through
    // unchanged.
    if ((code & 0xFFFF0000u) == ControlFacility)
        return static_cast<std::int32_t>(code & 0xFFFFu);
    return hr;
}

std::optional<Guid> Guid::parse(QStringView text)
{
    // Anything outside Latin-1 would fold to '?' and is refused by the parser.
    const QByteArray latin = text.toLatin1();
    return parse(std::string_view(latin.constData(), static_cast<std::size_t>(latin.size())));
}

QString Guid::toString() const
{
    QString text = QStringLiteral("{%1-%2-%3-%4%5-")
                       .arg(data1, 8, 16, QLatin1Char('0'))
                       .arg(data2, 4, 16, QLatin1Char('0'))
                       .arg(data3, 4, 16, QLatin1Char('0'))
                       .arg(data4[0], 2, 16, QLatin1Char('0'))
                       .arg(data4[1], 2, 16, QLatin1Char('0'));
    for (std::size_t i = 2; i < data4.size(); ++i)
        text += QStringLiteral("%1").arg(data4[i], 2, 16, QLatin1Char('0'));
    // Upper-casing the whole text at the end turns every hex digit into the form the header
    // promises.
    return (text + QLatin1Char('}')).toUpper();
}

std::size_t qHash(const Guid& guid, std::size_t seed)
{
    return qHashMulti(seed, guid.data1, guid.data2, guid.data3,
                      QByteArrayView(reinterpret_cast<const char*>(guid.data4.data()),
                                     static_cast<qsizetype>(guid.data4.size())));
}

} // namespace zrv
