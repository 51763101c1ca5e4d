#pragma once

#include "crypto/CryptoTypes.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

struct nettle_hash;

namespace zrv::crypt {

// A hash object of the provider (MD2, MD4, MD5, SHA-1). Reading its value finishes
// it: later data is refused, as the platform refuses it.
class CryptoHash
{
public:
    // Null for an algorithm the providers do not hash with.
    static std::unique_ptr<CryptoHash> create(std::uint32_t algId);
    ~CryptoHash();
    CryptoHash(const CryptoHash&) = delete;
    CryptoHash& operator=(const CryptoHash&) = delete;

    Status hashData(const std::uint8_t* data, std::uint32_t length);
    // HashParam::AlgId, HashSize or HashVal, in the platform's buffer convention.
    Status getParam(std::uint32_t param, std::uint8_t* data, std::uint32_t& length);

    std::uint32_t algId() const { return m_algId; }
    // The digest; finishes the hash.
    QByteArray value();
    // The digest of `data` under the same algorithm, this object untouched.
    QByteArray digestOf(const QByteArray& data) const;

private:
    CryptoHash(const nettle_hash& algorithm, std::uint32_t algId);

    const nettle_hash& m_algorithm;
    std::uint32_t m_algId;
    std::vector<std::max_align_t> m_context;
    QByteArray m_value; // set once finished
};

} // namespace zrv::crypt
