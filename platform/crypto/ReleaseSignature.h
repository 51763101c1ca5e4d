#pragma once

#include <QByteArray>
#include <QString>

namespace zrv {

// The proof that a release descriptor comes from its service: an Ed25519 signature
// over the exact bytes served, published beside them at the same URL + ".sig" as
// Base64 text.
class ReleaseSignature
{
public:
    static constexpr int PublicKeyBytes = 32;
    static constexpr int SignatureBytes = 64;

    // Whether signatureText (Base64, blanks around it ignored) signs message with key.
    static bool verify(const QByteArray& publicKey, const QByteArray& message,
                       const QByteArray& signatureText);
    // Why body, served at url, is not proven by key; empty when it is. Fetches url +
    // ".sig"; a missing, unreadable or wrong signature is a refusal.
    static QString refusal(const QString& url, const QByteArray& body, const QByteArray& publicKey);
};

} // namespace zrv
