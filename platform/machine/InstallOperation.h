#pragma once

#include "registry/RegistryStore.h"

#include <QJsonObject>
#include <QString>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace zrv {

class Machine;

// A journal record that cannot be read back: the journal is damaged.
class InstallJournalError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One change that an installation makes to a machine, kept with what undoes it: the
// old bytes of a file it replaced, the old type and data of a value, the tree of a key
// it deleted. Undoing sets the target back to how it was before the change, so undoing
// twice, or undoing a change that was never made, does no harm.
struct InstallOperation
{
    enum class Kind {
        FileWrite,    // a file created or replaced; backup holds the old bytes
        FolderCreate, // a folder made
        KeyCreate,    // a registry key made (the topmost one that was missing)
        ValueWrite,   // a value written, replaced or deleted
        TreeDelete,   // a key deleted with all below it
        ProcessStart, // a program started: nothing to undo, recorded for the log
    };

    Kind kind = Kind::FileWrite;
    QString target;                   // a Windows path, a key's full name, a command line
    QString valueName;                // ValueWrite
    std::optional<RegValue> oldValue; // ValueWrite: what was there, none when absent
    std::optional<RegValue> newValue; // ValueWrite: what is written, for the log only
    QString backup;                   // FileWrite: the file name of the old bytes, empty when new
    RegistryTree oldTree;             // TreeDelete

    QJsonObject toJson() const;
    // Throws InstallJournalError when the record is not one of ours.
    static InstallOperation fromJson(const QJsonObject& record);

    // Sets the target back; backups are found in backupFolder. Throws what the machine
    // throws when it cannot (a file that cannot be restored, an unusable registry).
    void undo(Machine& machine, const std::filesystem::path& backupFolder) const;

    // One line of the install log: what, where, old -> new. Never a value's data when its
    // name says it may be a secret.
    QString describe() const;
};

} // namespace zrv
