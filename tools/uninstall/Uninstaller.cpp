#include "Uninstaller.h"

#include "machine/InstallJournal.h"
#include "machine/InstanceLock.h"
#include "machine/Machine.h"
#include "process/MachineProcesses.h"
#include "registry/RegistryStore.h"
#include "ui/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace zrv::tools {
namespace {

const QString ProductKey = QStringLiteral("Software\\Zorva");
// The Uninstall entries of the machine, by which the uninstaller is found again.
const QString UninstallEntries =
    QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
constexpr int ProgramEndWaitMs = 10000;
// Desktop, Programs menu, system, Program Files, Common Files.
constexpr int SystemFolderIds[] = {0, 2, 37, 38, 43};

bool holds(const fs::path& folder, const fs::path& inner)
{
    const fs::path relative = fs::weakly_canonical(inner).lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

Uninstaller::Uninstaller(bool silent)
    : m_silent(silent), m_machine(Machine::current()),
      m_texts(uninstallTexts(productValue(QStringLiteral("language"))))
{
}

QString Uninstaller::productValue(const QString& name)
{
    RegValue value;
    return m_machine.registry().queryValue(HKEY_CURRENT_USER, ProductKey, name, value) ==
                   ERROR_SUCCESS
               ? value.text()
               : QString();
}

Uninstaller::Status Uninstaller::run()
{
    InstallJournal journal(m_machine.root());
    // Whatever keeps the uninstaller from doing all of it is found before anything is
    // asked or changed: another program changing the installation, a damaged journal, or
    // no installation recorded at all.
    bool alone = false;
    try {
        alone = acquireInstanceLock(InstallationLock);
    } catch (const std::exception& error) {
        return refuse(m_texts.failed.arg(m_texts.product) + QStringLiteral("\n\n  ") +
                          QString::fromUtf8(error.what()),
                      QStringLiteral("Uninstall.failed"), journal);
    }
    if (!alone)
        return refuse(m_texts.busy.arg(m_texts.product), QStringLiteral("Uninstall.busy"), journal);
    QList<InstallJournal::Run> runs;
    try {
        runs = journal.runs();
    } catch (const InstallJournalError& error) {
        return refuse(m_texts.damaged.arg(m_texts.product) + QStringLiteral("\n\n") +
                          QString::fromUtf8(error.what()),
                      QStringLiteral("Uninstall.failed"), journal);
    }
    if (std::none_of(runs.cbegin(), runs.cend(), [](const InstallJournal::Run& run) {
            return run.state == InstallJournal::State::Committed;
        }))
        return refuse(m_texts.noRecord.arg(m_texts.product), QStringLiteral("Uninstall.noRecord"),
                      journal);
    if (!m_silent && msgBox(m_texts.confirm.arg(m_texts.product),
                            MsgBox::YesNo | MsgBox::Question | MsgBox::DefaultButton2,
                            m_texts.product, QStringLiteral("Uninstall.confirm")) != MsgBox::Yes)
        return Declined;
    // What cannot be recorded is not done.
    try {
        m_log.open(InstallLog::besideJournal(journal));
    } catch (const std::runtime_error& error) {
        m_failures.append(QString::fromUtf8(error.what()));
        return report(Failed, m_texts.failed.arg(m_texts.product));
    }
    m_log.write(QStringLiteral("== uninstall on the machine %1")
                    .arg(QString::fromStdString(m_machine.root().string())));

    const fs::path folder = installFolder(productValue(QStringLiteral("Path")));
    if (!folder.empty())
        endPrograms(folder);
    journal.setLog([this](const QString& line) { m_log.write(line); });
    try {
        QStringList uninstallers;
        for (const InstallJournal::Run& run : runs)
            for (const InstallOperation& operation : run.operations)
                if (operation.kind == InstallOperation::Kind::FileWrite &&
                    operation.target.endsWith(QLatin1String("\\uninstall.exe"),
                                              Qt::CaseInsensitive))
                    uninstallers.append(operation.target);
        m_failures += journal.uninstall([&uninstallers](const InstallOperation& operation) {
            return undoingOrder(operation, uninstallers);
        });
        // The stored credentials it deleted must not stay in the registry's old pages.
        if (!m_machine.registry().forgetOldPages())
            m_log.write(
                QStringLiteral("the registry's log was not emptied: another program reads it"));
    } catch (const std::exception& error) {
        m_failures.append(QString::fromUtf8(error.what()));
    }
    tellLeftovers(folder);
    return m_failures.isEmpty() ? report(Uninstalled, m_texts.done.arg(m_texts.product))
                                : report(Failed, m_texts.failed.arg(m_texts.product));
}

// The order of undoing that keeps the uninstaller runnable, and findable, until the last
// moment: first what the product is, then the uninstaller's links and the folders that
// do not hold it, then its Uninstall entry, then itself, then the folders that hold it.
// By name: a run cut short may have taken the product's settings already.
int Uninstaller::undoingOrder(const InstallOperation& operation, const QStringList& uninstallers)
{
    const auto named = [&operation](const char* name) {
        return operation.target.endsWith(QLatin1String(name), Qt::CaseInsensitive);
    };
    switch (operation.kind) {
    case InstallOperation::Kind::FileWrite:
        return named("\\uninstall.exe") ? 4 : named("\\uninstall.lnk") ? 1 : 0;
    case InstallOperation::Kind::FolderCreate: {
        const QString inside = operation.target + u'\\';
        return std::any_of(uninstallers.cbegin(), uninstallers.cend(),
                           [&inside](const QString& uninstaller) {
                               return uninstaller.startsWith(inside, Qt::CaseInsensitive);
                           })
                   ? 5
                   : 2;
    }
    case InstallOperation::Kind::KeyCreate:
    case InstallOperation::Kind::ValueWrite:
    case InstallOperation::Kind::TreeDelete:
        return operation.target.startsWith(UninstallEntries, Qt::CaseInsensitive) ? 3 : 0;
    case InstallOperation::Kind::ProcessStart:
        break;
    }
    return 0;
}

Uninstaller::Status Uninstaller::refuse(const QString& text, const QString& id,
                                        const InstallJournal& journal)
{
    try {
        m_log.open(InstallLog::besideJournal(journal));
    } catch (const std::runtime_error&) {
        // The outcome still reaches the user.
    }
    return report(Failed, text, id);
}

fs::path Uninstaller::installFolder(const QString& path)
{
    if (path.isEmpty())
        return {};
    try {
        const fs::path folder = fs::weakly_canonical(m_machine.mapPath(path));
        // A value edited by hand must not take the system with it.
        QStringList systemFolders{m_machine.environmentVariable(QStringLiteral("windir")),
                                  InstallJournal::Folder};
        for (int id : SystemFolderIds)
            systemFolders.append(m_machine.specialFolder(id));
        for (const QString& systemFolder : systemFolders)
            if (holds(folder, m_machine.mapPath(systemFolder)))
                throw std::runtime_error("it holds " + systemFolder.toStdString());
        return folder;
    } catch (const std::exception& error) {
        m_failures.append(QStringLiteral("folder %1: left as it is (%2)")
                              .arg(path, QString::fromUtf8(error.what())));
        m_log.write(QStringLiteral("not removed: ") + m_failures.last());
        return {};
    }
}

void Uninstaller::endPrograms(const fs::path& folder)
{
    for (const ProcessEntry& ended : terminateMachineProcessesIn(folder, ProgramEndWaitMs))
        m_log.write(
            QStringLiteral("program ended: %1 (process %2)").arg(ended.exeName).arg(ended.pid));
}

void Uninstaller::tellLeftovers(const fs::path& folder)
{
    // What the installations did not write is not theirs to take: the user's files, and
    // what the product made while it ran, stay with the folder that holds them.
    std::error_code ec;
    if (!folder.empty() && fs::exists(folder, ec))
        m_log.write(QStringLiteral("left as it is, with what the installations did not write: ") +
                    m_machine.windowsPath(folder));
}

Uninstaller::Status Uninstaller::report(Status status, const QString& text, const QString& id)
{
    const QString outcome = status == Uninstalled  ? QStringLiteral("everything undone")
                            : m_failures.isEmpty() ? text
                                                   : QStringLiteral("changes left: ") +
                                                         m_failures.join(QStringLiteral("; "));
    m_log.write(QStringLiteral("== uninstall ended with status %1: %2").arg(status).arg(outcome));
    m_log.close();
    const QString shown = m_failures.isEmpty() ? text
                                               : text + QStringLiteral("\n\n  ") +
                                                     m_failures.join(QStringLiteral("\n  "));
    if (m_silent) {
        if (status != Uninstalled)
            std::fprintf(stderr, "uninstall: %s\n", qUtf8Printable(shown));
        return status;
    }
    msgBox(shown, MsgBox::OkOnly | (status == Uninstalled ? MsgBox::Information : MsgBox::Critical),
           m_texts.product,
           !id.isEmpty()           ? id
           : status == Uninstalled ? QStringLiteral("Uninstall.done")
                                   : QStringLiteral("Uninstall.failed"));
    return status;
}

} // namespace zrv::tools
