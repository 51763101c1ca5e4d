#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <atomic>
#include <functional>
#include <map>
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
// their time, a serial number and an HMAC, so any number of clients can hold
// their own at once; each nonce counter may be used once, which stops replays.
// The use of a bounded number of nonces is remembered; when room runs out the
// oldest records go, and every nonce up to the newest forgotten one counts as
// stale from then on, so that a forgotten use can never pass as a first one.
class HttpAuthentication
{
public:
    static constexpr qint64 NonceLifetimeSeconds = 300;
    static constexpr int DefaultTrackedNonces = 10000;

    explicit HttpAuthentication(const QByteArray& realm, int trackedNonces = DefaultTrackedNonces);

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
    struct Nonce
    {
        bool genuine = false;
        bool fresh = false;
        quint64 serial = 0;
    };

    QByteArray makeNonce(qint64 time) const;
    Nonce readNonce(const QByteArray& nonce) const;
    bool firstUse(quint64 serial, quint32 counter) const;

    QByteArray m_realm;
    QByteArray m_secret;
    const size_t m_trackedNonces;
    mutable std::atomic<quint64> m_lastSerial{0};
    mutable QMutex m_mutex;
    mutable std::map<quint64, quint32> m_counters; // serial -> highest counter used
    mutable quint64 m_forgottenUpTo = 0;           // serials up to this one are stale
};

} // namespace zrv::service
