#pragma once

#include <QByteArray>
#include <cstdint>
#include <cstring>

// Identifiers, flags and result codes of the crypto provider, with the platform's values.
namespace zrv::crypt {

// Every call returns Ok or the code the platform's provider reports for the same failure.
using Status = std::uint32_t;

namespace Error {
constexpr Status Ok = 0;
constexpr Status InvalidParameter = 0x57;
constexpr Status MoreData = 0xEA;
constexpr Status BadKey = 0x80090003;
constexpr Status BadData = 0x80090005;
constexpr Status BadAlgId = 0x80090008;
constexpr Status BadFlags = 0x80090009;
constexpr Status BadType = 0x8009000A;
constexpr Status BadHashState = 0x8009000C;
constexpr Status ProvTypeNotDef = 0x80090017;
constexpr Status KeysetNotDef = 0x80090019;
constexpr Status ProvTypeNoMatch = 0x8009001B;
constexpr Status Fail = 0x80090020;
} // namespace Error

namespace Alg {
constexpr std::uint32_t Md2 = 0x8001;
constexpr std::uint32_t Md4 = 0x8002;
constexpr std::uint32_t Md5 = 0x8003;
constexpr std::uint32_t Sha1 = 0x8004;
constexpr std::uint32_t Des = 0x6601;
constexpr std::uint32_t Rc2 = 0x6602;
constexpr std::uint32_t TripleDes = 0x6603;
constexpr std::uint32_t TripleDes112 = 0x6609;
constexpr std::uint32_t Rc4 = 0x6801;
} // namespace Alg

// Provider names and the one provider type both providers serve.
constexpr char BaseProviderName[] = "Microsoft Base Cryptographic Provider v1.0";
constexpr char EnhancedProviderName[] = "Microsoft Enhanced Cryptographic Provider v1.0";
constexpr std::uint32_t ProvRsaFull = 1;

namespace ContextFlag {
constexpr std::uint32_t NewKeyset = 0x8;
constexpr std::uint32_t DeleteKeyset = 0x10;
constexpr std::uint32_t MachineKeyset = 0x20;
constexpr std::uint32_t Silent = 0x40;
constexpr std::uint32_t VerifyContext = 0xF0000000;
} // namespace ContextFlag

// Key derivation flags; the upper 16 bits carry a key length in bits (0: the default).
namespace KeyFlag {
constexpr std::uint32_t Exportable = 0x1;
constexpr std::uint32_t NoSalt = 0x10;
} // namespace KeyFlag

namespace HashParam {
constexpr std::uint32_t AlgId = 1;
constexpr std::uint32_t HashVal = 2;
constexpr std::uint32_t HashSize = 4;
} // namespace HashParam

namespace KeyParam {
constexpr std::uint32_t Iv = 1;
constexpr std::uint32_t Salt = 2;
constexpr std::uint32_t Padding = 3;
constexpr std::uint32_t Mode = 4;
constexpr std::uint32_t ModeBits = 5;
constexpr std::uint32_t Permissions = 6;
constexpr std::uint32_t AlgId = 7;
constexpr std::uint32_t BlockLen = 8;
constexpr std::uint32_t KeyLen = 9;
constexpr std::uint32_t EffectiveKeyLen = 19;
} // namespace KeyParam

constexpr std::uint32_t ModeCbc = 1;
constexpr std::uint32_t Pkcs5Padding = 1;
constexpr std::uint8_t PlainTextKeyBlob = 0x8;

// The caller's buffer convention of the platform: with no buffer, report the size;
// with one too small, report the size and fail with MoreData; else copy.
inline Status copyOut(const QByteArray& value, std::uint8_t* data, std::uint32_t& length)
{
    const auto size = static_cast<std::uint32_t>(value.size());
    if (data && length < size) {
        length = size;
        return Error::MoreData;
    }
    if (data && size > 0)
        std::memcpy(data, value.constData(), size);
    length = size;
    return Error::Ok;
}

// A 32-bit value as the platform stores it (little-endian).
inline QByteArray dword(std::uint32_t value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

} // namespace zrv::crypt
