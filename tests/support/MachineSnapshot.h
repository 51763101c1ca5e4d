#pragma once

#include "machine/Machine.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace zrv::test {

// What a person compares to tell whether a machine is as it was: the registry export of
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER and every file and folder under drive C with
// its bytes. The install journal and logs stay out: they record the comparison's runs.
struct MachineSnapshot
{
    QByteArray registry;
    QMap<QString, QByteArray> files; // relative path ("/" ends a folder) -> bytes

    static MachineSnapshot of(Machine& machine);
    static MachineSnapshot ofRoot(const std::filesystem::path& root);
    // The first differences in words, empty when the two are the same.
    QString differencesFrom(const MachineSnapshot& before) const;
};

} // namespace zrv::test
