#pragma once

#include "UninstallTexts.h"
#include "machine/InstallJournal.h"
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
// the installation folder and undoes every installation the journal holds, latest first,
// itself, its Uninstall entry and its links last, so that a run cut short can be
// finished by running it again. What the installations did not write stays. The
// outcome goes to the install log and, unless silent, to a last box ("Uninstall.done"
// or "Uninstall.failed" with what could not be undone). While another program changes
// the installation ("Uninstall.busy"), with a damaged journal ("Uninstall.failed") or
// one that records no installation ("Uninstall.noRecord") it changes nothing.
class Uninstaller
{
public:
    enum Status { Uninstalled = 0, Failed = 1, Declined = 2 };

    explicit Uninstaller(bool silent);
    Status run();

private:
    QString productValue(const QString& name);
    // The installation folder the product names, unless it holds the system's folders.
    std::filesystem::path installFolder(const QString& path);
    void endPrograms(const std::filesystem::path& folder);
    static int undoingOrder(const InstallOperation& operation, const QStringList& uninstallers);
    void tellLeftovers(const std::filesystem::path& folder);
    Status refuse(const QString& text, const QString& id, const InstallJournal& journal);
    Status report(Status status, const QString& text, const QString& id = {});

    bool m_silent;
    Machine& m_machine;
    const UninstallTexts& m_texts;
    InstallLog m_log;
    QStringList m_failures;
};

} // namespace zrv::tools
