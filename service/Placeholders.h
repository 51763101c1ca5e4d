#pragma once

#include "ServiceProfile.h"

#include <QByteArray>
#include <QHash>

namespace zrv::service {

// Fills the host names of the profile into a published file as it is served:
// {{setup}} and {{image}} (host and port), {{domain:LANGUAGE}} (a language's mail
// domain and port), {{premium:COUNTRY}} (a premium host and port), {{port}} and
// {{scheme}} ("https" or "http", as the programs reach the service).
// Works on the bytes, so any ASCII-compatible encoding of the file is kept;
// an unknown name stays as written. The values are the profile's when it is made:
// the service makes it once its port is known, and the profile stays as it is.
class Placeholders
{
public:
    explicit Placeholders(const ServiceProfile& profile);
    QByteArray fill(const QByteArray& text) const;

private:
    QHash<QByteArray, QByteArray> m_values; // by "NAME" or "NAME:ARGUMENT"
};

} // namespace zrv::service
