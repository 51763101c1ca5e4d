#pragma once

#include "FileInfo.h"
#include "TargetFolders.h"
#include "net/TransferScope.h"
#include "process/Processes.h"

#include <QString>
#include <filesystem>

namespace zrv {

// Places the files of one pass on the machine, each downloaded beside its target,
// proven by the entry's "sha256" when it carries one (else by the transfer's
// length or chunks), the old file unregistered (waited for) and replaced by a rename,
// the new one registered (not waited for). Never throws; what went wrong goes to the
// trace. Destinations resolve inside the machine only.
class FileInstaller
{
public:
    // digestsRequired: the entries come from a signed descriptor, whose digests are
    // what proves each file; an entry without one is refused there.
    explicit FileInstaller(QString appPath, bool digestsRequired = false)
        : m_appPath(std::move(appPath)), m_digestsRequired(digestsRequired)
    {
    }

    // Why the entry's new file is not in place; empty when it is.
    QString installFile(const FileInfo& entry);

    // "[OS_SYSTEM]" then "[APP_PATH]", every occurrence, letter case counting.
    QString replacePlaceholders(const QString& destination) const;
    // Creates every missing folder of a Windows path, left to right; true when all exist.
    static bool makePath(const QString& path);

    // How long the unregistration of a file being replaced may take.
    static constexpr int UnregisterTimeoutMs = 60000;

private:
    enum class Fetch { Ready, Failed, Rejected };
    // The new file's content at fresh, checked against the entry's digest; *failure
    // tells why when it is not Ready.
    static Fetch fetchChecked(const FileInfo& entry, const std::filesystem::path& fresh,
                              QString* failure);
    void unregisterFile(const QString& target);
    void registerFile(const QString& target);

    QString m_appPath;
    bool m_digestsRequired;
    TargetFolders m_folders;
    ProgramStarter m_programs;
    TransferScope m_transfers;
};

} // namespace zrv
