#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace zrv::service {

// Gives every file entry of a release descriptor a "sha256" attribute: the hex
// digest of the bytes that its URL ("location" + element name) serves. An entry
// whose file the service does not publish loses any such attribute, so that a
// stale digest never reaches a client. A descriptor that does not parse is
// returned as it is.
class DescriptorDigests
{
public:
    // The hex SHA-256 of what a URL serves; nothing when the service does not publish it.
    using Digest = std::function<std::optional<QByteArray>(const QString& url)>;
    static QByteArray apply(const QByteArray& descriptor, const Digest& digest);
};

} // namespace zrv::service
