#pragma once

// What a finished installation left on a machine, read back with the platform's own
// readers and independent tools: the registry, the files, the links, the programs
// started.

#include "machine/Machine.h"
#include "registry/RegistryStore.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

namespace zrv::test {

// A value of the machine's registry; nothing when it is not there.
std::optional<RegValue> registryValue(std::uint32_t root, const QString& key, const QString& name);
// The value's text (REG_SZ) or number (REG_DWORD), for comparisons.
QString valueText(const RegValue& value);

// The files a release element of the service's descriptor lists for the installation
// folder, with the sha256 the service gives each.
QMap<QString, QString> descriptorFiles(const QByteArray& descriptor, const QString& language,
                                       const QString& type);
// The file's sha256 in lower-case hex; empty when it cannot be read.
QString fileSha256(const std::filesystem::path& file);

// The lines of the machine's record of started programs: name, arguments, window style.
QList<QStringList> startedPrograms(const Machine& machine);

} // namespace zrv::test
