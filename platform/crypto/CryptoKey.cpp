/*
 * Holds a session key's material and runs RC4, RC2, DES or triple DES over caller buffers in
 * place, in the platform's calling convention. restart builds the cipher state in Cipher from the
 * material, with a zero IV. encrypt and decrypt pass data through run, which uses RC4 directly and
 * runs the block ciphers in CBC mode, carrying the IV between calls. A final call adds or strips
 * PKCS#5 padding and then restarts the state, so each message begins from the same key and IV.
 * getParam and exportPlainKey report the material, and the destructors zero key bytes and cipher
 * state.
 */
#include "crypto/CryptoKey.h"

#include <cstring>
#include <nettle/arcfour.h>
#include <nettle/arctwo.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

namespace zrv::crypt {
namespace {

constexpr std::uint32_t DefaultPermissions = 0x3B; // encrypt, decrypt, read, write, MAC
constexpr std::uint32_t ExportPermission = 0x4;

// These adapt nettle's functions to nettle_cipher_func for cbc_encrypt and cbc_decrypt. arctwo's
// functions take a non-const context, hence the const_cast.
void rc2Encrypt(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    arctwo_encrypt(static_cast<arctwo_ctx*>(const_cast<void*>(ctx)), length, dst, src);
}
void rc2Decrypt(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    arctwo_decrypt(static_cast<arctwo_ctx*>(const_cast<void*>(ctx)), length, dst, src);
}
void desEncrypt(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}
void desDecrypt(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}
void des3Encrypt(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    des3_encrypt(static_cast<const des3_ctx*>(ctx), length, dst, src);
}
void des3Decrypt(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    des3_decrypt(static_cast<const des3_ctx*>(ctx), length, dst, src);
}

const std::uint8_t* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const std::uint8_t*>(bytes.constData());
}

} // namespace

struct CryptoKey::Cipher
{
    // restart sets up only the member that matches m_material.algId.
    union {
        arcfour_ctx rc4;
        arctwo_ctx rc2;
        des_ctx des;
        des3_ctx des3;
    } context;
    // These stay null for RC4, which run never hands to CBC.
    nettle_cipher_func* encryptBlocks = nullptr;
    nettle_cipher_func* decryptBlocks = nullptr;
    // This is the CBC chaining value. cbc_encrypt and cbc_decrypt update it, so successive
    // non-final calls continue one chain.
    std::uint8_t iv[BlockBytes] = {};

    // Zeroes the whole struct, key schedule and IV included.
    ~Cipher() { explicit_bzero(this, sizeof *this); }
};

CryptoKey::CryptoKey(Material material)
    : m_material(std::move(material)), m_cipher(std::make_unique<Cipher>())
{
    restart();
}

CryptoKey::~CryptoKey()
{
    explicit_bzero(m_material.key.data(), static_cast<std::size_t>(m_material.key.size()));
    explicit_bzero(m_material.salt.data(), static_cast<std::size_t>(m_material.salt.size()));
}

bool CryptoKey::isBlockCipher() const
{
    return m_material.algId != Alg::Rc4;
}

void CryptoKey::restart()
{
    Cipher& c = *m_cipher;
    // Every restart begins from a zero IV. For RC4, the new key schedule also starts the keystream
    // over.
    std::memset(c.iv, 0, sizeof c.iv);
    const QByteArray& key = m_material.key;
    switch (m_material.algId) {
    case Alg::Rc4: {
        // RC4 and RC2 are keyed with the key bytes followed by the salt. The joined copy is zeroed
        // right after use.
        QByteArray salted = key + m_material.salt;
        arcfour_set_key(&c.context.rc4, static_cast<size_t>(salted.size()), bytesOf(salted));
        explicit_bzero(salted.data(), static_cast<std::size_t>(salted.size()));
        break;
    }
    case Alg::Rc2: {
        QByteArray salted = key + m_material.salt;
        arctwo_set_key_ekb(&c.context.rc2, static_cast<size_t>(salted.size()), bytesOf(salted),
                           m_material.effectiveBits);
        explicit_bzero(salted.data(), static_cast<std::size_t>(salted.size()));
        c.encryptBlocks = rc2Encrypt;
        c.decryptBlocks = rc2Decrypt;
        break;
    }
    case Alg::Des:
        // Weak keys are the caller's affair, as on the platform.
        des_set_key(&c.context.des, bytesOf(key));
        c.encryptBlocks = desEncrypt;
        c.decryptBlocks = desDecrypt;
        break;
    case Alg::TripleDes:
    case Alg::TripleDes112: {
        // Two-key triple DES is K1 K2 K1.
        QByteArray keys = key.size() == 16 ? key + key.left(8) : key;
        des3_set_key(&c.context.des3, bytesOf(keys));
        explicit_bzero(keys.data(), static_cast<std::size_t>(keys.size()));
        c.encryptBlocks = des3Encrypt;
        c.decryptBlocks = des3Decrypt;
        break;
    }
    }
}

void CryptoKey::run(bool encrypting, std::uint8_t* data, std::uint32_t length)
{
    Cipher& c = *m_cipher;
    // Every path works in place, with data as both source and destination.
    if (!isBlockCipher())
        arcfour_crypt(&c.context.rc4, length, data, data);
    else if (encrypting)
        cbc_encrypt(&c.context, c.encryptBlocks, BlockBytes, c.iv, length, data, data);
    else
        cbc_decrypt(&c.context, c.decryptBlocks, BlockBytes, c.iv, length, data, data);
}

Status CryptoKey::encrypt(bool final, std::uint8_t* data, std::uint32_t& dataLength,
                          std::uint32_t bufferLength)
{
    const bool block = isBlockCipher();
    // Non-final block data must be whole blocks, since padding is added only at the end.
    if (block && !final && dataLength % BlockBytes != 0)
        return Error::BadData;
    // A final block call always adds between one and BlockBytes pad bytes. With 8-byte blocks, 13
    // bytes need 16 (3 of them padding), and 16 bytes need 24, a whole block of padding.
    const std::uint32_t required =
        block && final ? (dataLength / BlockBytes + 1) * BlockBytes : dataLength;
    // Null data asks for the size and succeeds, while a buffer that is too small reports MoreData.
    // In both cases the required length comes back in dataLength and nothing is encrypted.
    if (!data || bufferLength < required) {
        dataLength = required;
        return data ? Error::MoreData : Error::Ok;
    }
    // Each pad byte holds the pad count, for example three bytes of value 3.
    if (required > dataLength)
        std::memset(data + dataLength, static_cast<int>(required - dataLength),
                    required - dataLength);
    run(true, data, required);
    if (final)
        restart();
    dataLength = required;
    return Error::Ok;
}

Status CryptoKey::decrypt(bool final, std::uint8_t* data, std::uint32_t& dataLength)
{
    if (!data && dataLength > 0)
        return Error::InvalidParameter;
    const bool block = isBlockCipher();
    // Ciphertext must be whole blocks, and a final block call needs at least one block to hold the
    // padding.
    if (block && (dataLength % BlockBytes != 0 || (final && dataLength == 0)))
        return Error::BadData;
    run(false, data, dataLength);
    // Restarting before the padding check leaves the key ready for a new message even when BadData
    // is returned.
    if (final)
        restart();
    if (!block || !final)
        return Error::Ok;
    const std::uint8_t pad = data[dataLength - 1];
    // The last byte gives the pad length, from 1 to BlockBytes, and each of those bytes must equal
    // it. A block ending in 03 03 03 loses 3 bytes.
    if (pad == 0 || pad > BlockBytes)
        return Error::BadData;
    for (std::uint32_t i = dataLength - pad; i < dataLength; ++i)
        if (data[i] != pad)
            return Error::BadData;
    dataLength -= pad;
    return Error::Ok;
}

Status CryptoKey::getParam(std::uint32_t param, std::uint8_t* data, std::uint32_t& length) const
{
    const bool block = isBlockCipher();
    // The key length in bits comes from its byte count: 16 bytes give 128.
    const auto keyBits = static_cast<std::uint32_t>(m_material.key.size() * 8);
    switch (param) {
    case KeyParam::Iv:
        // Reports the zero IV that restart sets, not the chaining value of a message under way.
        // RC4 has no IV.
        return copyOut(block ? QByteArray(BlockBytes, '\0') : QByteArray(), data, length);
    case KeyParam::Salt:
        // Only RC2 and RC4 keys are salted, so other algorithms answer BadKey.
        if (m_material.algId != Alg::Rc2 && m_material.algId != Alg::Rc4)
            return Error::BadKey;
        return copyOut(m_material.salt, data, length);
    case KeyParam::Padding:
        return copyOut(dword(Pkcs5Padding), data, length);
    case KeyParam::Mode:
        return copyOut(dword(block ? ModeCbc : 0), data, length);
    case KeyParam::ModeBits:
        return copyOut(dword(0), data, length);
    case KeyParam::Permissions:
        // The export bit is added only for an exportable key.
        return copyOut(dword(DefaultPermissions | (m_material.exportable ? ExportPermission : 0)),
                       data, length);
    case KeyParam::AlgId:
        return copyOut(dword(m_material.algId), data, length);
    case KeyParam::BlockLen:
        return copyOut(dword(block ? BlockBytes * 8 : 0), data, length);
    case KeyParam::KeyLen:
        return copyOut(dword(keyBits), data, length);
    case KeyParam::EffectiveKeyLen:
        return copyOut(dword(m_material.effectiveBits), data, length);
    default:
        return Error::BadType;
    }
}

Status CryptoKey::exportPlainKey(std::uint8_t* data, std::uint32_t& length) const
{
    QByteArray blob;
    // The blob is a type byte, a version byte and two zero bytes, then the algorithm id, the key's
    // byte count and the key itself.
    blob.append(static_cast<char>(PlainTextKeyBlob));
    blob.append('\x02'); // blob version
    blob.append(2, '\0');
    blob.append(dword(m_material.algId));
    blob.append(dword(static_cast<std::uint32_t>(m_material.key.size())));
    blob.append(m_material.key);
    const Status status = copyOut(blob, data, length);
    // The blob carries the raw key, so it is zeroed whatever copyOut returned.
    explicit_bzero(blob.data(), static_cast<std::size_t>(blob.size()));
    return status;
}

} // namespace zrv::crypt
