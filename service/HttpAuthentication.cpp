#include "service/HttpAuthentication.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QtEndian>

#include <nettle/memops.h>

namespace zrv::service {

namespace {

constexpr int TimeBytes = 8;
constexpr int RandomBytes = 8;
constexpr int TagBytes = 16;

QByteArray sha256Hex(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

bool sameSecret(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && memeql_sec(a.constData(), b.constData(), size_t(a.size()));
}

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

HttpAuthentication::HttpAuthentication(const QByteArray& realm) : m_realm(realm), m_secret(32, '\0')
{
    QRandomGenerator::system()->generate(m_secret.begin(), m_secret.end());
}

std::optional<BasicCredentials> HttpAuthentication::basic(const QByteArray& authorization)
{
    const QByteArray trimmed = authorization.trimmed();
    if (!trimmed.left(6).toLower().startsWith("basic "))
        return std::nullopt;
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(trimmed.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    std::optional<BasicCredentials> result;
    const qsizetype colon = decoded.decoded.indexOf(':');
    if (decoded && colon > 0)
        result = BasicCredentials{decoded.decoded.left(colon), decoded.decoded.mid(colon + 1)};
    decoded.decoded.fill('\0');
    return result;
}

QByteArray HttpAuthentication::basicChallenge() const
{
    return "Basic realm=\"" + m_realm + "\", charset=\"UTF-8\"";
}

QByteArray HttpAuthentication::makeNonce(qint64 time) const
{
    QByteArray body(TimeBytes + RandomBytes, '\0');
    qToBigEndian<qint64>(time, body.data());
    QRandomGenerator::system()->generate(body.begin() + TimeBytes, body.end());
    const QByteArray tag =
        QMessageAuthenticationCode::hash(body, m_secret, QCryptographicHash::Sha256).left(TagBytes);
    return (body + tag).toHex();
}

QByteArray HttpAuthentication::digestChallenge(bool stale) const
{
    return "Digest realm=\"" + m_realm + "\", qop=\"auth\", algorithm=SHA-256, nonce=\"" +
           makeNonce(now()) + "\", opaque=\"" + sha256Hex(m_realm).left(16) + "\"" +
           (stale ? ", stale=true" : "");
}

int HttpAuthentication::nonceState(const QByteArray& nonce) const
{
    const QByteArray bytes = QByteArray::fromHex(nonce);
    if (bytes.size() != TimeBytes + RandomBytes + TagBytes || bytes.toHex() != nonce.toLower())
        return -1;
    const QByteArray body = bytes.left(TimeBytes + RandomBytes);
    const QByteArray tag =
        QMessageAuthenticationCode::hash(body, m_secret, QCryptographicHash::Sha256).left(TagBytes);
    if (!sameSecret(tag, bytes.mid(TimeBytes + RandomBytes)))
        return -1;
    const qint64 age = now() - qFromBigEndian<qint64>(body.constData());
    return age >= 0 && age <= NonceLifetimeSeconds ? 1 : 0;
}

bool HttpAuthentication::firstUse(const QByteArray& nonce, quint32 counter) const
{
    QMutexLocker lock(&m_mutex);
    if (m_counters.size() >= MaxTrackedNonces && !m_counters.contains(nonce)) {
        // Forget expired nonces; if all are fresh, forget them all: their
        // clients then get a stale answer and ask again.
        for (auto it = m_counters.begin(); it != m_counters.end();)
            it = nonceState(it.key()) == 1 ? std::next(it) : m_counters.erase(it);
        if (m_counters.size() >= MaxTrackedNonces)
            m_counters.clear();
    }
    const auto it = m_counters.constFind(nonce);
    if (it != m_counters.constEnd() && *it >= counter)
        return false;
    m_counters.insert(nonce, counter);
    return true;
}

QHash<QByteArray, QByteArray> HttpAuthentication::digestFields(const QByteArray& authorization)
{
    QHash<QByteArray, QByteArray> fields;
    const QByteArray text = authorization.trimmed();
    if (!text.left(7).toLower().startsWith("digest "))
        return fields;
    qsizetype i = 7;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ','))
            ++i;
        const qsizetype equals = text.indexOf('=', i);
        if (equals < 0)
            break;
        const QByteArray name = text.mid(i, equals - i).trimmed().toLower();
        QByteArray value;
        i = equals + 1;
        if (i < text.size() && text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                value += text[i];
            }
            ++i; // the closing quote
        } else {
            const qsizetype comma = text.indexOf(',', i);
            value = text.mid(i, (comma < 0 ? text.size() : comma) - i).trimmed();
            i = comma < 0 ? text.size() : comma;
        }
        fields.insert(name, value);
    }
    return fields;
}

DigestResult HttpAuthentication::checkDigest(const QByteArray& authorization, const QByteArray& method,
                                             const QByteArray& target,
                                             const std::function<QByteArray(const QByteArray&)>& ha1,
                                             QByteArray* user) const
{
    const QHash<QByteArray, QByteArray> f = digestFields(authorization);
    *user = f.value("username");
    bool counterOk = false;
    const quint32 counter = f.value("nc").toUInt(&counterOk, 16);
    if (user->isEmpty() || f.value("realm") != m_realm || f.value("uri") != target ||
        f.value("qop") != "auth" || f.value("algorithm").toUpper() != "SHA-256" || !counterOk ||
        f.value("cnonce").isEmpty())
        return DigestResult::Rejected;
    const QByteArray nonce = f.value("nonce");
    const int state = nonceState(nonce);
    if (state < 0)
        return DigestResult::Rejected;
    const QByteArray secret = ha1(*user);
    if (secret.isEmpty())
        return DigestResult::Rejected;
    const QByteArray expected = sha256Hex(secret.toHex() + ':' + nonce + ':' + f.value("nc") + ':' +
                                          f.value("cnonce") + ":auth:" + sha256Hex(method + ':' + target));
    if (!sameSecret(expected, f.value("response").toLower()))
        return DigestResult::Rejected;
    if (state == 0 || !firstUse(nonce, counter))
        return DigestResult::StaleNonce;
    return DigestResult::Accepted;
}

} // namespace zrv::service
