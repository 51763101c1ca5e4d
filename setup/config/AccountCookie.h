#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zrv::setup {

// The text of an e-mail address before its first "@".
QString accountLocalPart(const QString& emailAddress);

// The Set-Cookie header with its token in plain text: a token without "_" is taken as
// Base64 and decoded. The cookie name is matched without regard to letter case (the
// service spells the local part in lower case, the user may not).
QString decodeAccountCookie(const QString& cookieHeader, const QString& emailAddress);
// Fields count from the end of the text before the first ";": the second-to-last is
// the country token, the last the paying option. Both are empty without a ";".
QString readCountryToken(const QString& cookieHeader);
QString readPayingOption(const QString& cookieHeader);

struct AccountCookieFields
{
    QString country;
    qint16 payingOption = 0;
};

// The account's country and paying option from the Set-Cookie headers of the account
// check's answer; nothing when no header is the account's cookie, or its paying option
// is not a whole number.
std::optional<AccountCookieFields> readAccountCookie(const QStringList& setCookieHeaders,
                                                     const QString& emailAddress);

} // namespace zrv::setup
