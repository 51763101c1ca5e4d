#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

namespace zrv::setup {

// setKeyValue for the install steps. A value that the registry refuses by its rules (a
// number beyond 32 bits, HKEY_LOCAL_MACHINE on a standard user's machine) is missing
// afterwards and named on the debug channel, and the step goes on; a registry that
// cannot be written at all (full, damaged) or a change that the install journal cannot
// record throws, so that no step seems done that is not. Never the value's data, which
// may be a secret.
void writeValue(std::uint32_t root, const QString& path, const QString& name, const QVariant& data);

} // namespace zrv::setup
