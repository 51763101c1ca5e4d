#pragma once

#include "AccountStore.h"

#include <QByteArray>

namespace zrv::service {

// The cookie that a successful account check carries:
// "WEBDAV_ID_" + local part + "=" + token + "; " + attributes. The token is a
// session number, the country token and the paying option joined by "_", in
// Base64 for accounts that ask for it.
struct AccountCookie
{
    // "fr" for "quilmail", the code itself for every other country.
    static QByteArray countryToken(const QString& country);
    static QByteArray plainToken(const Account& account, const QByteArray& session);
    static QByteArray token(const Account& account, const QByteArray& session);
    // The Set-Cookie header value, with a new random session number.
    static QByteArray header(const Account& account);
};

} // namespace zrv::service
