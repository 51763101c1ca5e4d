/*
 * Reads the account cookie that the WebDAV host sets. It picks the Set-Cookie header named
 * WEBDAV_ID_ plus the local part, and Base64-decodes its value unless the value already holds
 * "_"-separated fields. It then takes the country token and paying option from the last two fields
 * before the first ";".
 */
#include "config/AccountCookie.h"

#include "Base64Class.h"
#include "config/CountryTable.h"
#include "machine/Debug.h"

namespace zrv::setup {
namespace {

QString cookiePrefix(const QString& emailAddress)
{
    return QStringLiteral("WEBDAV_ID_") + accountLocalPart(emailAddress) + u'=';
}

// The fields of the text before the first ";"; none without a ";".
QStringList cookieFields(const QString& cookieHeader)
{
    const qsizetype end = cookieHeader.indexOf(u';');
    // "WEBDAV_ID_jo=x_c_3; Path=/" splits into "WEBDAV", "ID", "jo=x", "c", "3", which is why the
    // readers count from the end.
    return end < 0 ? QStringList() : cookieHeader.left(end).split(u'_');
}

// The header among several that sets the account's cookie; empty when none does.
QString accountCookieHeader(const QStringList& setCookieHeaders, const QString& emailAddress)
{
    const QString prefix = cookiePrefix(emailAddress);
    for (const QString& header : setCookieHeaders)
        if (header.trimmed().startsWith(prefix, Qt::CaseInsensitive))
            return header.trimmed();
    return {};
}

} // namespace

QString accountLocalPart(const QString& emailAddress)
{
    return emailAddress.section(u'@', 0, 0);
}

QString decodeAccountCookie(const QString& cookieHeader, const QString& emailAddress)
{
    const QString prefix = cookiePrefix(emailAddress);
    // remove deletes every case-insensitive occurrence of the prefix, not only the leading one.
    const QString rest = QString(cookieHeader).remove(prefix, Qt::CaseInsensitive);
    const qsizetype end = rest.indexOf(u';');
    const QString token = rest.left(end);
    // A value that already holds "_" is taken as plain text, and the header is returned unchanged.
    if (token.contains(u'_'))
        return cookieHeader;
    const QString tail = end < 0 ? QString() : rest.mid(end);
    return prefix + Base64Class().DecodeToString(token) + tail;
}

QString readCountryToken(const QString& cookieHeader)
{
    const QStringList fields = cookieFields(cookieHeader);
    // With a single field, value(-1) yields an empty string for getCountryCode.
    return fields.isEmpty() ? QString() : getCountryCode(fields.value(fields.size() - 2));
}

QString readPayingOption(const QString& cookieHeader)
{
    const QStringList fields = cookieFields(cookieHeader);
    return fields.isEmpty() ? QString() : fields.last();
}

std::optional<AccountCookieFields> readAccountCookie(const QStringList& setCookieHeaders,
                                                     const QString& emailAddress)
{
    const QString header = accountCookieHeader(setCookieHeaders, emailAddress);
    if (header.isEmpty()) {
        trace(QStringLiteral("account check: the answer sets no account cookie"));
        return std::nullopt;
    }
    const QString plain = decodeAccountCookie(header, emailAddress);
    bool number = false;
    // toShort fails on an empty or non-numeric last field and on numbers outside the qint16 range,
    // so such a cookie gives no fields.
    const qint16 payingOption = readPayingOption(plain).toShort(&number);
    if (!number) {
        trace(QStringLiteral("account check: the account cookie's paying option is not a number"));
        return std::nullopt;
    }
    return AccountCookieFields{readCountryToken(plain), payingOption};
}

} // namespace zrv::setup
