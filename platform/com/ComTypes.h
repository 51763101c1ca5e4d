#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zrv {

// Status of a component call, with the platform's values: negative means failure.
using HRESULT = std::int32_t;
// Identifier of a member reached by name through IDispatch.
using DISPID = std::int32_t;

constexpr HRESULT hresult(std::uint32_t code)
{
    return static_cast<HRESULT>(code);
}
constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = hresult(0x80004001u);
constexpr HRESULT E_NOINTERFACE = hresult(0x80004002u);
constexpr HRESULT E_POINTER = hresult(0x80004003u);
constexpr HRESULT E_FAIL = hresult(0x80004005u);
constexpr HRESULT E_UNEXPECTED = hresult(0x8000FFFFu);
constexpr HRESULT E_INVALIDARG = hresult(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = hresult(0x8007000Eu);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = hresult(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = hresult(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = hresult(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = hresult(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = hresult(0x80020006u);
constexpr HRESULT DISP_E_NONAMEDARGS = hresult(0x80020007u);
constexpr HRESULT DISP_E_EXCEPTION = hresult(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = hresult(0x8002000Au);
constexpr HRESULT DISP_E_BADINDEX = hresult(0x8002000Bu);
constexpr HRESULT DISP_E_BADPARAMCOUNT = hresult(0x8002000Eu);
constexpr HRESULT RPC_E_CALL_REJECTED = hresult(0x80010001u);
constexpr HRESULT RPC_E_DISCONNECTED = hresult(0x80010108u);
constexpr HRESULT CLASS_E_NOAGGREGATION = hresult(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresult(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = hresult(0x80040154u);
constexpr HRESULT SELFREG_E_TYPELIB = hresult(0x80040200u);
constexpr HRESULT SELFREG_E_CLASS = hresult(0x80040201u);
constexpr HRESULT CO_E_CLASSSTRING = hresult(0x800401F3u);
// A library file that is missing or cannot be loaded, and one without the entry point.
constexpr HRESULT HRESULT_MOD_NOT_FOUND = hresult(0x8007007Eu);
constexpr HRESULT HRESULT_PROC_NOT_FOUND = hresult(0x8007007Fu);

// The errors of the automation language (small numbers) travel as HRESULTs of the
// control facility, 0x800A0000 + number; other numbers are HRESULTs already.
HRESULT hresultFromErrorNumber(std::int32_t number);
std::int32_t errorNumberFromHresult(HRESULT hr);

constexpr DISPID DISPID_VALUE = 0; // the default member
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;

// A class, interface or type-library identifier.
struct Guid
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    // "{8E15CECC-C94C-44D6-9DDF-FC84C609A1AF}", braces required, hex digits in any case.
    static constexpr std::optional<Guid> parse(std::string_view text);
    static std::optional<Guid> parse(QStringView text);
    // For identifiers written in the code; a malformed text does not compile.
    static consteval Guid literal(const char* text);

    QString toString() const; // braced, upper case
    bool isNull() const { return *this == Guid{}; }

    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
};

constexpr std::optional<Guid> Guid::parse(std::string_view text)
{
    constexpr std::string_view shape = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    if (text.size() != shape.size())
        return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = text[i];
        if (shape[i] != 'x') {
            if (c != shape[i])
                return std::nullopt;
            continue;
        }
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0)
            return std::nullopt;
        bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] << 4 | value);
        ++nibble;
    }
    Guid guid;
    guid.data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
                 std::uint32_t(bytes[2]) << 8 | bytes[3];
    guid.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    for (std::size_t i = 0; i < 8; ++i)
        guid.data4[i] = bytes[8 + i];
    return guid;
}

consteval Guid Guid::literal(const char* text)
{
    const std::optional<Guid> guid = parse(std::string_view(text));
    if (!guid)
        throw "malformed identifier"; // stops the compilation
    return *guid;
}

std::size_t qHash(const Guid& guid, std::size_t seed = 0);

} // namespace zrv
