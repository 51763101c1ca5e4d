#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zrv::service {

// The Ed25519 key that signs the release descriptor; the programs hold its public
// half (the profile's releaseKey) and refuse a descriptor whose signature fails.
class ReleaseSigner
{
public:
    static constexpr int PrivateKeyBytes = 32;
    static constexpr int PublicKeyBytes = 32;
    static constexpr int SignatureBytes = 64;

    // A new key from the system's random source.
    static std::optional<ReleaseSigner> generate(QString* error);
    static std::optional<ReleaseSigner> fromPrivateKey(const QByteArray& privateKey,
                                                       QString* error);

    QByteArray privateKey() const { return m_private; }
    QByteArray publicKey() const { return m_public; }
    QByteArray sign(const QByteArray& message) const;

private:
    ReleaseSigner(const QByteArray& privateKey);

    QByteArray m_private;
    QByteArray m_public;
};

} // namespace zrv::service
