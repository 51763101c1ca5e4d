#pragma once

#include "ServiceProfile.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace zrv::service {

enum class HostRole { Unknown, Setup, Image, Signup, WebDav };

struct HostMatch
{
    HostRole role = HostRole::Unknown;
    QString language;           // sign-up hosts: the language whose domain they serve
    bool premiumSignup = false; // "secure.premiummail." hosts
};

// Tells which part of the service a Host header asks for. Every host of the
// profile is served on the one port; the port in the header is not compared.
class HostRouter
{
public:
    explicit HostRouter(const ServiceProfile& profile);

    // The host name in lower case without the port; nothing for a malformed header.
    static std::optional<QString> hostName(const QByteArray& hostHeader);
    HostMatch classify(const QString& hostName) const;
    // The DNS names the service's certificate must carry: every configured host
    // (setup, image, mail domains, premium hosts) and "*." + it, and each host served
    // that those wildcards miss (a wildcard stands for one label: "secure.mail." +
    // domain). The setup host comes first.
    static QStringList certificateNames(const ServiceProfile& profile);

private:
    QHash<QString, HostMatch> m_hosts;
};

} // namespace zrv::service
