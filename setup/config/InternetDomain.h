#pragma once

#include <QString>

namespace zrv::setup {

// Declares the typed mail domain (typedDomainValue after its first "@") an HTTP-mail
// domain of the account's service domain (webdavDomainValue after its first "@"). The
// typed domain names a registry key, so only a host name is taken, blanks around it
// trimmed; anything else writes nothing and is traced. The address is not used; the
// domain shows by the account's friendly name.
void writeInternetDomain(const QString& emailAddress, const QString& webdavDomainValue,
                         const QString& typedDomainValue, const QString& friendlyName);

// The text after the first "@" (all of it when there is none).
QString afterAt(const QString& text);

// "http://webdav." + service domain + "/httpmail.asp".
QString httpMailServer(const QString& serviceDomain);

} // namespace zrv::setup
