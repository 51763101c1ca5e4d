#pragma once

#include "ServiceProfile.h"

#include <QByteArray>

namespace zrv::service {

// Fills the host names of the profile into a published file as it is served:
// {{setup}} and {{image}} (host and port), {{domain:LANGUAGE}} (a language's mail
// domain and port), {{premium:COUNTRY}} (a premium host and port), {{port}} and
// {{scheme}} ("https" or "http", as the programs reach the service).
// Works on the bytes, so any ASCII-compatible encoding of the file is kept;
// an unknown name stays as written.
class Placeholders
{
public:
    explicit Placeholders(const ServiceProfile& profile) : m_profile(profile) {}
    QByteArray fill(const QByteArray& text) const;

private:
    QByteArray value(const QByteArray& name, const QByteArray& argument) const;

    const ServiceProfile& m_profile;
};

} // namespace zrv::service
