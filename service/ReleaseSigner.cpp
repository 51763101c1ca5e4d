/*
 * Wraps an Ed25519 key pair built on Nettle. The constructor derives the public half from the
 * 32-byte private key. Both factories reach the constructor only with a key of the right size:
 * generate draws one from getrandom, and fromPrivateKey checks the length of a given one. Signing
 * passes both halves, because Nettle's sign call takes the public key as well as the private one.
 */
#include "ReleaseSigner.h"

#include <cerrno>
#include <nettle/eddsa.h>
#include <sys/random.h>

namespace zrv::service {

namespace {

const uint8_t* bytes(const QByteArray& array)
{
    return reinterpret_cast<const uint8_t*>(array.constData());
}

} // namespace

ReleaseSigner::ReleaseSigner(const QByteArray& privateKey)
    : m_private(privateKey), m_public(PublicKeyBytes, '\0')
{
    // Computes the public key once, so sign never derives it again; m_public was already sized to
    // PublicKeyBytes, which gives the call room to write.
    ed25519_sha512_public_key(reinterpret_cast<uint8_t*>(m_public.data()), bytes(m_private));
}

std::optional<ReleaseSigner> ReleaseSigner::generate(QString* error)
{
    QByteArray key(PrivateKeyBytes, '\0');
    qsizetype filled = 0;
    // getrandom may return fewer bytes than asked for, so the loop keeps filling from the current
    // offset. EINTR retries, while zero or a negative result ends with an error.
    while (filled < key.size()) {
        const ssize_t got = getrandom(key.data() + filled, size_t(key.size() - filled), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            *error =
                QStringLiteral("no random bytes for a release key: %1").arg(qt_error_string(errno));
            return std::nullopt;
        }
        filled += got;
    }
    return ReleaseSigner(key);
}

std::optional<ReleaseSigner> ReleaseSigner::fromPrivateKey(const QByteArray& privateKey,
                                                           QString* error)
{
    if (privateKey.size() != PrivateKeyBytes) {
        *error = QStringLiteral("a release key has %1 bytes, not %2")
                     .arg(PrivateKeyBytes)
                     .arg(privateKey.size());
        return std::nullopt;
    }
    return ReleaseSigner(privateKey);
}

QByteArray ReleaseSigner::sign(const QByteArray& message) const
{
    QByteArray signature(SignatureBytes, '\0');
    // Ed25519 signatures are deterministic, so the same key and message always give the same 64
    // bytes.
    ed25519_sha512_sign(bytes(m_public), bytes(m_private), size_t(message.size()), bytes(message),
                        reinterpret_cast<uint8_t*>(signature.data()));
    return signature;
}

} // namespace zrv::service
