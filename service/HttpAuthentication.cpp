#include "HttpAuthentication.h"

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
constexpr int SerialBytes = 8;
constexpr int BodyBytes = TimeBytes + SerialBytes;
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

HttpAuthentication::HttpAuthentication(const QByteArray& realm, int trackedNonces)
    : m_realm(realm), m_secret(32, '\0'), m_trackedNonces(size_t(qMax(1, trackedNonces)))
{
    QRandomGenerator::system()->generate(m_secret.begin(), m_secret.end());
}

std::optional<BasicCredentials> HttpAuthentication::basic(const QByteArray& authorization)
{
    const QByteArray trimmed = authorization.trimmed();
    if (!trimmed.left(6).toLower().startsWith("basic "))
        return std::nullopt;
    QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        trimmed.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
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
    QByteArray body(BodyBytes, '\0');
    qToBigEndian<qint64>(time, body.data());
    qToBigEndian<quint64>(++m_lastSerial, body.data() + TimeBytes);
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

HttpAuthentication::Nonce HttpAuthentication::readNonce(const QByteArray& nonce) const
{
    const QByteArray bytes = QByteArray::fromHex(nonce);
    if (bytes.size() != BodyBytes + TagBytes || bytes.toHex() != nonce.toLower())
        return {};
    const QByteArray body = bytes.left(BodyBytes);
    const QByteArray tag =
        QMessageAuthenticationCode::hash(body, m_secret, QCryptographicHash::Sha256).left(TagBytes);
    if (!sameSecret(tag, bytes.mid(BodyBytes)))
        return {};
    const qint64 age = now() - qFromBigEndian<qint64>(body.constData());
    return {true, age >= 0 && age <= NonceLifetimeSeconds,
            qFromBigEndian<quint64>(body.constData() + TimeBytes)};
}

bool HttpAuthentication::firstUse(quint64 serial, quint32 counter) const
{
    QMutexLocker lock(&m_mutex);
    if (serial <= m_forgottenUpTo)
        return false;
    const auto [it, inserted] = m_counters.try_emplace(serial, counter);
    if (!inserted) {
        if (it->second >= counter)
            return false;
        it->second = counter;
        return true;
    }
    // Serials grow with time, so the oldest records are the first to go.
    while (m_counters.size() > m_trackedNonces) {
        m_forgottenUpTo = m_counters.begin()->first;
        m_counters.erase(m_counters.begin());
    }
    return serial > m_forgottenUpTo;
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

DigestResult HttpAuthentication::checkDigest(
    const QByteArray& authorization, const QByteArray& method, const QByteArray& target,
    const std::function<QByteArray(const QByteArray&)>& ha1, QByteArray* user) const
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
    const Nonce state = readNonce(nonce);
    if (!state.genuine)
        return DigestResult::Rejected;
    const QByteArray secret = ha1(*user);
    if (secret.isEmpty())
        return DigestResult::Rejected;
    const QByteArray expected =
        sha256Hex(secret.toHex() + ':' + nonce + ':' + f.value("nc") + ':' + f.value("cnonce") +
                  ":auth:" + sha256Hex(method + ':' + target));
    if (!sameSecret(expected, f.value("response").toLower()))
        return DigestResult::Rejected;
    if (!state.fresh || !firstUse(state.serial, counter))
        return DigestResult::StaleNonce;
    return DigestResult::Accepted;
}

} // namespace zrv::service
