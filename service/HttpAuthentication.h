#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>

#include <functional>
#include <optional>

namespace zrv::service {

// A user name and password sent with Basic authentication. The password is wiped
// from memory when the object goes away.
struct BasicCredentials
{
    QByteArray user;
    QByteArray password;
    ~BasicCredentials() { password.fill('\0'); }
};

enum class DigestResult { Accepted, Rejected, StaleNonce };

// Basic and Digest (RFC 7616, SHA-256, qop "auth") for one realm. Nonces carry
// their time and an HMAC, so any number of clients can hold their own at once;
// each nonce counter may be used once, which stops replays.
class HttpAuthentication
{
public:
    static constexpr qint64 NonceLifetimeSeconds = 300;
    static constexpr int MaxTrackedNonces = 10000;

    explicit HttpAuthentication(const QByteArray& realm);

    const QByteArray& realm() const { return m_realm; }
    // Nothing unless the header is "Basic" with strict Base64 of "user:password".
    static std::optional<BasicCredentials> basic(const QByteArray& authorization);
    // The two WWW-Authenticate values of a 401: Basic, then Digest.
    QByteArray basicChallenge() const;
    QByteArray digestChallenge(bool stale) const;

    // `ha1` gives the stored SHA-256 HA1 of a user name (empty: unknown user).
    // `target` is the request target as sent (path and query).
    DigestResult checkDigest(const QByteArray& authorization, const QByteArray& method,
                             const QByteArray& target,
                             const std::function<QByteArray(const QByteArray&)>& ha1,
                             QByteArray* user) const;

    // The name-value pairs of a Digest header, quotes and escapes removed.
    static QHash<QByteArray, QByteArray> digestFields(const QByteArray& authorization);

private:
    QByteArray makeNonce(qint64 time) const;
    // 1: fresh, 0: expired but genuine, -1: not ours
    int nonceState(const QByteArray& nonce) const;
    bool firstUse(const QByteArray& nonce, quint32 counter) const;

    QByteArray m_realm;
    QByteArray m_secret;
    mutable QMutex m_mutex;
    mutable QHash<QByteArray, quint32> m_counters; // nonce -> highest counter used
};

} // namespace zrv::service
