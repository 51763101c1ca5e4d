#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <nettle/memops.h>
#include <nettle/pbkdf2.h>

namespace zrv::service {

namespace {

QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations)
{
    QByteArray key(PasswordHash::KeyBytes, '\0');
    pbkdf2_hmac_sha256(size_t(password.size()),
                       reinterpret_cast<const uint8_t*>(password.constData()), unsigned(iterations),
                       size_t(salt.size()), reinterpret_cast<const uint8_t*>(salt.constData()),
                       size_t(key.size()), reinterpret_cast<uint8_t*>(key.data()));
    return key;
}

} // namespace

PasswordHash PasswordHash::derive(const QByteArray& password, int iterations)
{
    PasswordHash hash;
    hash.iterations = iterations;
    hash.salt.resize(SaltBytes);
    QRandomGenerator::system()->generate(hash.salt.begin(), hash.salt.end());
    hash.key = pbkdf2(password, hash.salt, hash.iterations);
    return hash;
}

bool PasswordHash::matches(const QByteArray& password) const
{
    if (iterations <= 0 || key.size() != KeyBytes)
        return false;
    QByteArray candidate = pbkdf2(password, salt, iterations);
    const bool equal = memeql_sec(candidate.constData(), key.constData(), size_t(KeyBytes));
    candidate.fill('\0');
    return equal;
}

QByteArray PasswordHash::digestHa1(const QByteArray& user, const QByteArray& realm,
                                   const QByteArray& password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(user);
    hash.addData(":");
    hash.addData(realm);
    hash.addData(":");
    hash.addData(password);
    return hash.result();
}

} // namespace zrv::service
