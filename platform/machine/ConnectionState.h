#pragma once

#include "machine/MachineProfile.h"

#include <QString>
#include <QStringList>
#include <filesystem>

namespace zrv {

// Whether the machine is online. "on" and "off" in the profile decide alone; "auto"
// asks the host: a default route (IPv4 or IPv6) through an interface that is up and
// not the loopback. The host's files are read below hostRoot, so that a test can
// give its own route tables.
class ConnectionState
{
public:
    explicit ConnectionState(std::filesystem::path hostRoot = "/");

    bool isConnected(ConnectionMode mode) const;
    bool hostHasRoute() const;

private:
    QStringList defaultRouteInterfaces() const;
    bool interfaceIsUp(const QString& name) const;
    QString readHostFile(const std::filesystem::path& relative) const;

    std::filesystem::path m_hostRoot;
};

} // namespace zrv
