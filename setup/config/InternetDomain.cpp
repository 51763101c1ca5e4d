#include "config/InternetDomain.h"

#include "Registry.h"
#include "config/RegistryWrite.h"
#include "config/ServiceProfileSetting.h"
#include "machine/Debug.h"
#include "registry/RegistryStore.h"

#include <QRegularExpression>
#include <optional>

namespace zrv::setup {
namespace {

// The trimmed host name (labels of letters, digits and inner hyphens, at most 63
// characters each, 253 in all), or nothing.
std::optional<QString> hostName(const QString& text)
{
    static const QRegularExpression host(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*")));
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 253 || !host.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed;
}

} // namespace

QString afterAt(const QString& text)
{
    return text.mid(text.indexOf(u'@') + 1);
}

QString httpMailServer(const QString& serviceDomain)
{
    return serviceProfile().urlStart() + QStringLiteral("webdav.") + serviceDomain +
           QStringLiteral("/httpmail.asp");
}

void writeInternetDomain(const QString& /*emailAddress*/, const QString& webdavDomainValue,
                         const QString& typedDomainValue, const QString& friendlyName)
{
    const std::optional<QString> domain = hostName(afterAt(typedDomainValue));
    if (!domain) {
        // The typed text may be anything; its length is all the trace needs.
        trace(
            QStringLiteral("Internet Domains: the typed domain (%1 characters) is not a host name")
                .arg(typedDomainValue.size()));
        return;
    }
    const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Internet Domains\\") + *domain;
    const QString serviceDomain = afterAt(webdavDomainValue);
    createKey(HKEY_LOCAL_MACHINE, key);
    const auto write = [&key](const char* name, const QVariant& data) {
        writeValue(HKEY_LOCAL_MACHINE, key, QLatin1String(name), data);
    };
    write("Config URL", serviceProfile().urlStart() + QStringLiteral("www.") + serviceDomain);
    write("Friendly Name", friendlyName);
    write("HTTP Mail Server", httpMailServer(serviceDomain));
    write("HTTP Mail Enabled", 1);
}

} // namespace zrv::setup
