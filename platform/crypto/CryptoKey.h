#pragma once

#include "crypto/CryptoTypes.h"

#include <QByteArray>
#include <cstdint>
#include <memory>

namespace zrv::crypt {

// A session key of the provider: RC4, or RC2, DES, triple DES and two-key triple DES
// in CBC mode with a zero IV and PKCS#5 padding. The cipher state runs on across
// calls and starts afresh after the final one.
class CryptoKey
{
public:
    struct Material
    {
        std::uint32_t algId = 0;
        QByteArray key;  // the key bytes, as exported
        QByteArray salt; // appended to the key bytes when the cipher is keyed
        std::uint32_t effectiveBits = 0;
        bool exportable = false;
    };

    explicit CryptoKey(Material material);
    ~CryptoKey();
    CryptoKey(const CryptoKey&) = delete;
    CryptoKey& operator=(const CryptoKey&) = delete;

    // In place. dataLength: bytes in, bytes out (or the length required, with no
    // buffer or with Error::MoreData when bufferLength is too small).
    Status encrypt(bool final, std::uint8_t* data, std::uint32_t& dataLength,
                   std::uint32_t bufferLength);
    // In place; dataLength shrinks by the padding of the final block.
    Status decrypt(bool final, std::uint8_t* data, std::uint32_t& dataLength);
    // KeyParam values, in the platform's buffer convention.
    Status getParam(std::uint32_t param, std::uint8_t* data, std::uint32_t& length) const;
    // The plain-text key blob: blob header, algorithm, key length and key bytes.
    Status exportPlainKey(std::uint8_t* data, std::uint32_t& length) const;

    static constexpr std::uint32_t BlockBytes = 8;

private:
    struct Cipher;

    bool isBlockCipher() const;
    void restart();
    void run(bool encrypting, std::uint8_t* data, std::uint32_t length);

    Material m_material;
    std::unique_ptr<Cipher> m_cipher;
};

} // namespace zrv::crypt
