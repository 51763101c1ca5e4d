#pragma once

#include "ServiceProfile.h"

#include <QStringList>

namespace zrv::test {

// The hosts as the programs compose them from a profile: the setup program's host labels
// before a language's domain, "webdav." before a domain or a premium host.
inline QStringList clientHosts(const ServiceProfile& profile)
{
    QStringList hosts = {profile.setupHost(), profile.imageHost()};
    for (const QString& language : ServiceProfile::languages())
        for (const char* label : {"secure.mail.", "secure.", "secure.premiummail.", "webdav."})
            hosts << label + profile.mailDomain(language);
    for (const QString& country : ServiceProfile::countries())
        hosts << "webdav." + profile.premiumHost(country);
    return hosts;
}

} // namespace zrv::test
