#pragma once

#include "UninstallTexts.h"
#include "machine/InstallLog.h"

#include <QString>
#include <QStringList>
#include <filesystem>

namespace zrv {
class Machine;
} // namespace zrv

namespace zrv::tools {

// uninstall.exe: takes the product off the process's machine. After the user agrees
// (message box "Uninstall.confirm", unless silent) it ends the programs started from
// the installation folder, undoes every installation the journal holds, latest first,
// and removes what is left of the installation folder and the uninstaller itself. The
// outcome goes to the install log and, unless silent, to a last box ("Uninstall.done"
// or "Uninstall.failed" with what could not be undone). A damaged journal changes
// nothing.
class Uninstaller
{
public:
    enum Status { Uninstalled = 0, Failed = 1, Declined = 2 };

    explicit Uninstaller(bool silent);
    Status run();

private:
    QString productValue(const QString& name);
    // The installation folder the product names, unless it holds the system's folders.
    std::filesystem::path installFolder();
    void endPrograms(const std::filesystem::path& folder);
    void removeLeftovers(const std::filesystem::path& folder);
    void remove(const std::filesystem::path& hostPath);
    Status report(Status status, const QString& text);

    bool m_silent;
    Machine& m_machine;
    const UninstallTexts& m_texts;
    InstallLog m_log;
    QStringList m_failures;
};

} // namespace zrv::tools
