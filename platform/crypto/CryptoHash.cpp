/*
 * Wraps nettle's MD2, MD4, MD5 and SHA-1 as hash objects that take data in pieces and then report
 * their digest. create maps an algorithm id to nettle's descriptor. The running state lives in
 * m_context, a vector of max_align_t slots sized to that descriptor's context. hashData feeds the
 * state until value() computes the digest once into m_value, after which hashData refuses more
 * data. digestOf hashes other data in a scratch context and leaves this object's state alone.
 */
#include "crypto/CryptoHash.h"

#include <cstring>
#include <nettle/md2.h>
#include <nettle/md4.h>
#include <nettle/md5.h>
#include <nettle/nettle-meta.h>
#include <nettle/sha1.h>

namespace zrv::crypt {
namespace {

const nettle_hash* algorithmOf(std::uint32_t algId)
{
    switch (algId) {
    case Alg::Md2:
        return &nettle_md2;
    case Alg::Md4:
        return &nettle_md4;
    case Alg::Md5:
        return &nettle_md5;
    case Alg::Sha1:
        return &nettle_sha1;
    default:
        return nullptr;
    }
}

std::size_t slotsFor(const nettle_hash& algorithm)
{
    // Rounds context_size up to whole max_align_t slots so the state is aligned for any type. With
    // 16-byte slots, a 100-byte context takes (100 + 15) / 16 = 7 slots.
    return (algorithm.context_size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
}

} // namespace

std::unique_ptr<CryptoHash> CryptoHash::create(std::uint32_t algId)
{
    const nettle_hash* algorithm = algorithmOf(algId);
    if (!algorithm)
        return nullptr;
    return std::unique_ptr<CryptoHash>(new CryptoHash(*algorithm, algId));
}

CryptoHash::CryptoHash(const nettle_hash& algorithm, std::uint32_t algId)
    : m_algorithm(algorithm), m_algId(algId), m_context(slotsFor(algorithm))
{
    m_algorithm.init(m_context.data());
}

CryptoHash::~CryptoHash()
{
    // The state may hold password bytes.
    explicit_bzero(m_context.data(), m_context.size() * sizeof(std::max_align_t));
    explicit_bzero(m_value.data(), static_cast<std::size_t>(m_value.size()));
}

Status CryptoHash::hashData(const std::uint8_t* data, std::uint32_t length)
{
    // A non-empty m_value marks a finished hash.
    if (!m_value.isEmpty())
        return Error::BadHashState;
    // A null pointer is accepted with length zero, which feeds nothing.
    if (!data && length > 0)
        return Error::InvalidParameter;
    m_algorithm.update(m_context.data(), length, data);
    return Error::Ok;
}

Status CryptoHash::getParam(std::uint32_t param, std::uint8_t* data, std::uint32_t& length)
{
    switch (param) {
    case HashParam::AlgId:
        return copyOut(dword(m_algId), data, length);
    case HashParam::HashSize:
        return copyOut(dword(m_algorithm.digest_size), data, length);
    case HashParam::HashVal:
        // A size query, or a buffer too small, leaves the hash open.
        if (!data || length < m_algorithm.digest_size)
            return copyOut(QByteArray(static_cast<qsizetype>(m_algorithm.digest_size), '\0'), data,
                           length);
        return copyOut(value(), data, length);
    default:
        return Error::BadType;
    }
}

QByteArray CryptoHash::value()
{
    // The digest is taken only once. Later calls return the stored bytes, so repeated reads of
    // HashVal agree.
    if (m_value.isEmpty()) {
        m_value.resize(m_algorithm.digest_size);
        m_algorithm.digest(m_context.data(), m_algorithm.digest_size,
                           reinterpret_cast<std::uint8_t*>(m_value.data()));
    }
    return m_value;
}

QByteArray CryptoHash::digestOf(const QByteArray& data) const
{
    std::vector<std::max_align_t> context(slotsFor(m_algorithm));
    m_algorithm.init(context.data());
    m_algorithm.update(context.data(), static_cast<std::size_t>(data.size()),
                       reinterpret_cast<const std::uint8_t*>(data.constData()));
    QByteArray digest(m_algorithm.digest_size, '\0');
    m_algorithm.digest(context.data(), m_algorithm.digest_size,
                       reinterpret_cast<std::uint8_t*>(digest.data()));
    // The scratch state is cleared the same way the destructor clears m_context.
    explicit_bzero(context.data(), context.size() * sizeof(std::max_align_t));
    return digest;
}

} // namespace zrv::crypt
