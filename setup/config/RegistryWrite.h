#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

namespace zrv::setup {

// setKeyValue for the install steps that go on whatever a single write does: a value
// that cannot be written (a number beyond 32 bits, an unusable registry) is missing
// afterwards and named on the debug channel, never its data, which may be a secret.
void writeValue(std::uint32_t root, const QString& path, const QString& name, const QVariant& data);

} // namespace zrv::setup
