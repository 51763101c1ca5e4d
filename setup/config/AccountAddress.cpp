/*
 * Takes a typed address apart after trimming it and lower-casing it, and derives its dictionary
 * key. Separately, checks that a dictionary's domain word is a plain host name with an optional
 * port.
 */
#include "config/AccountAddress.h"

#include <QRegularExpression>

namespace zrv::setup {

AccountAddress::AccountAddress(const QString& typed) : address(typed.trimmed().toLower())
{
    const qsizetype at = address.indexOf(u'@');
    localPart = at < 0 ? address : address.left(at);
    domainPart = at < 0 ? QString() : address.mid(at);
}

bool AccountAddress::looksValid() const
{
    return address.contains(u'@') && address.contains(u'.');
}

QString AccountAddress::domainKey() const
{
    QString key = domainPart;
    key.remove(u'.');
    return key.trimmed().mid(1);
}

bool isHostWithPort(const QString& word)
{
    static const QRegularExpression host(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-"
                       "9-]{0,61}[A-Za-z0-9])?)*"
                       "(?::([0-9]{1,5}))?$"));
    // 253 allows the longest host name and 6 allows ":" plus five digits; the port is then capped
    // at 65535.
    if (word.size() > 253 + 6)
        return false;
    const QRegularExpressionMatch match = host.match(word);
    return match.hasMatch() && (match.captured(1).isEmpty() || match.captured(1).toInt() <= 65535);
}

} // namespace zrv::setup
