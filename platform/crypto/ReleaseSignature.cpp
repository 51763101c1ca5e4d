/*
 * Checks a release descriptor against its detached Ed25519 signature. refusal fetches the
 * signature text from the descriptor's URL plus ".sig", and verify decodes it from Base64 and
 * checks it with nettle over the exact body bytes. refusal returns an empty string only when the
 * fetch answers 200 and the signature verifies; every other outcome yields a message naming the
 * host.
 */
#include "crypto/ReleaseSignature.h"

#include "net/HttpRequest.h"

#include <QUrl>
#include <nettle/eddsa.h>

namespace zrv {

bool ReleaseSignature::verify(const QByteArray& publicKey, const QByteArray& message,
                              const QByteArray& signatureText)
{
    // AbortOnBase64DecodingErrors makes any character outside Base64 fail the decode rather than
    // be skipped. A key that is not 32 bytes, or a decoded signature that is not 64 bytes, is
    // refused before nettle is called.
    const auto signature = QByteArray::fromBase64Encoding(signatureText.trimmed(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    if (publicKey.size() != PublicKeyBytes || !signature ||
        signature.decoded.size() != SignatureBytes)
        return false;
    // nettle returns 1 only for a signature that matches key and message; anything else is false.
    return ed25519_sha512_verify(reinterpret_cast<const uint8_t*>(publicKey.constData()),
                                 static_cast<size_t>(message.size()),
                                 reinterpret_cast<const uint8_t*>(message.constData()),
                                 reinterpret_cast<const uint8_t*>(signature.decoded.constData())) ==
           1;
}

QString ReleaseSignature::refusal(const QString& url, const QByteArray& body,
                                  const QByteArray& publicKey)
{
    const QString host = QUrl(url).host();
    QByteArray signature;
    try {
        HttpRequest request;
        // The no-cache header asks any cache on the way to revalidate, so the signature fetched
        // belongs to the current descriptor rather than a stored one.
        request.open(QStringLiteral("GET"), url + QStringLiteral(".sig"));
        request.setRequestHeader(QStringLiteral("Cache-control"), QStringLiteral("no-cache"));
        request.send();
        if (request.status() != 200)
            return QStringLiteral("the release descriptor of %1 is not signed (status %2 for "
                                  "its signature)")
                .arg(host)
                .arg(request.status());
        signature = request.responseBody();
    } catch (const std::exception& error) {
        return QStringLiteral("the signature of the release descriptor of %1 cannot be fetched: %2")
            .arg(host, QString::fromUtf8(error.what()));
    }
    if (!verify(publicKey, body, signature))
        return QStringLiteral("the release descriptor of %1 does not match its signature by the "
                              "service's release key")
            .arg(host);
    return {};
}

} // namespace zrv
