#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

namespace zrv::setup {

// setKeyValue for the install steps, whose every write must be seen to have happened: a
// value that cannot be written (a number beyond 32 bits, a refusal, an unusable or full
// registry) throws, naming the value, never its data, which may be a secret.
void writeValue(std::uint32_t root, const QString& path, const QString& name, const QVariant& data);

} // namespace zrv::setup
