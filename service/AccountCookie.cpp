/*
 * Builds the account cookie: header draws 64 random bits as the session number, and token joins it
 * with the country token and the paying option, in Base64 when the account asks for it.
 */
#include "AccountCookie.h"

#include <QRandomGenerator>

namespace zrv::service {

QByteArray AccountCookie::countryToken(const QString& country)
{
    return country == QLatin1String("quilmail") ? QByteArray("fr") : country.toLatin1();
}

QByteArray AccountCookie::plainToken(const Account& account, const QByteArray& session)
{
    return session + '_' + countryToken(account.country) + '_' +
           QByteArray::number(account.payingOption);
}

QByteArray AccountCookie::token(const Account& account, const QByteArray& session)
{
    // The plain token stays under 57 bytes, so its Base64 form has no line break.
    const QByteArray plain = plainToken(account, session);
    return account.base64Token ? plain.toBase64() : plain;
}

QByteArray AccountCookie::header(const Account& account)
{
    const quint64 number = QRandomGenerator::system()->generate64();
    // Written as 16 lower-case hex digits, zero-padded (0xabc gives "0000000000000abc"); the local
    // part names both the cookie and its path.
    const QByteArray session = QByteArray::number(number, 16).rightJustified(16, '0');
    const QByteArray local = account.localPart().toUtf8();
    return "WEBDAV_ID_" + local + '=' + token(account, session) + "; Path=/" + local + "; HttpOnly";
}

} // namespace zrv::service
