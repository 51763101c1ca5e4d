#pragma once

#include <QByteArray>

namespace zrv::service {

// What the account store keeps instead of a password: a salted PBKDF2-HMAC-SHA256
// key for Basic authentication, and the Digest HA1 (SHA-256 of
// "user:realm:password"), which the Digest scheme needs. The HA1 lets its holder
// answer Digest challenges of that one realm, so it is as secret as the password
// there, but it does not give the password away for any other use.
struct PasswordHash
{
    static constexpr int Iterations = 100000;
    // For the demo accounts, whose passwords are published anyway: a slow hash
    // would protect nothing and only slow down the first start.
    static constexpr int PublishedPasswordIterations = 1000;
    static constexpr int SaltBytes = 16;
    static constexpr int KeyBytes = 32;

    QByteArray salt;
    int iterations = Iterations;
    QByteArray key;

    // A new random salt.
    static PasswordHash derive(const QByteArray& password, int iterations = Iterations);
    // Compares in constant time.
    bool matches(const QByteArray& password) const;

    static QByteArray digestHa1(const QByteArray& user, const QByteArray& realm,
                                const QByteArray& password);
};

} // namespace zrv::service
