#pragma once

// A release key pair of a test's own, made from a seed, and its signatures in the form
// the service serves them. Tests that use it link nettle.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <nettle/eddsa.h>

namespace zrv::test {

struct ReleaseKey
{
    QByteArray privateKey;
    QByteArray publicKey;

    explicit ReleaseKey(char seed)
        : privateKey(ED25519_KEY_SIZE, seed), publicKey(ED25519_KEY_SIZE, 0)
    {
        ed25519_sha512_public_key(reinterpret_cast<uint8_t*>(publicKey.data()),
                                  reinterpret_cast<const uint8_t*>(privateKey.constData()));
    }
    // The Base64 text of the signature over message.
    QByteArray sign(const QByteArray& message) const
    {
        QByteArray signature(ED25519_SIGNATURE_SIZE, 0);
        ed25519_sha512_sign(reinterpret_cast<const uint8_t*>(publicKey.constData()),
                            reinterpret_cast<const uint8_t*>(privateKey.constData()),
                            size_t(message.size()),
                            reinterpret_cast<const uint8_t*>(message.constData()),
                            reinterpret_cast<uint8_t*>(signature.data()));
        return signature.toBase64();
    }
    // A service profile that names this key, written to path.
    bool writeProfile(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write("[service]\nreleaseKey=" + publicKey.toBase64() + "\n") > 0;
    }
};

} // namespace zrv::test
