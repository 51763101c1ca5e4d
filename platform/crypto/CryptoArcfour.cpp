/*
 * Encrypts or decrypts a buffer with RC4 under a caller's raw key through nettle, building a fresh
 * key schedule on each call and leaving the input untouched.
 */
#include "crypto/CryptoArcfour.h"

#include <algorithm>
#include <cstring>
#include <nettle/arcfour.h>
#include <stdexcept>

namespace zrv::crypt {

QByteArray arcfour(const QByteArray& key, const QByteArray& data)
{
    if (key.isEmpty())
        throw std::invalid_argument("RC4 needs a key of at least one byte");
    arcfour_ctx context;
    arcfour_set_key(&context,
                    static_cast<size_t>(std::min<qsizetype>(key.size(), ARCFOUR_MAX_KEY_SIZE)),
                    reinterpret_cast<const std::uint8_t*>(key.constData()));
    QByteArray out(data.size(), Qt::Uninitialized);
    arcfour_crypt(&context, static_cast<size_t>(data.size()),
                  reinterpret_cast<std::uint8_t*>(out.data()),
                  reinterpret_cast<const std::uint8_t*>(data.constData()));
    // The context holds key-derived state, so it is cleared before it goes out of scope.
    explicit_bzero(&context, sizeof context);
    return out;
}

} // namespace zrv::crypt
