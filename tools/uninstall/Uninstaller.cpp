#include "Uninstaller.h"

#include "machine/InstallJournal.h"
#include "machine/Machine.h"
#include "process/MachineProcesses.h"
#include "registry/RegistryStore.h"
#include "ui/MessageBox.h"

#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace zrv::tools {
namespace {

const QString ProductKey = QStringLiteral("Software\\Zorva");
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
    // A damaged journal is found before anything is asked or changed.
    try {
        journal.runs();
    } catch (const InstallJournalError& error) {
        try {
            m_log.open(InstallLog::besideJournal(journal));
        } catch (const std::runtime_error&) {
            // The outcome still reaches the user.
        }
        return report(Failed, m_texts.damaged.arg(m_texts.product) + QStringLiteral("\n\n") +
                                  QString::fromUtf8(error.what()));
    }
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

    const fs::path folder = installFolder();
    if (!folder.empty())
        endPrograms(folder);
    journal.setLog([this](const QString& line) { m_log.write(line); });
    try {
        m_failures += journal.uninstall();
    } catch (const std::exception& error) {
        m_failures.append(QString::fromUtf8(error.what()));
    }
    removeLeftovers(folder);
    return m_failures.isEmpty() ? report(Uninstalled, m_texts.done.arg(m_texts.product))
                                : report(Failed, m_texts.failed.arg(m_texts.product));
}

fs::path Uninstaller::installFolder()
{
    const QString path = productValue(QStringLiteral("Path"));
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

void Uninstaller::removeLeftovers(const fs::path& folder)
{
    if (!folder.empty())
        remove(folder);
    // Normally gone with its folder; a copy run from elsewhere on the machine goes too.
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !m_machine.windowsPath(self).isEmpty())
        remove(self);
}

void Uninstaller::remove(const fs::path& hostPath)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(hostPath, ec)))
        return;
    const QString name = m_machine.windowsPath(hostPath);
    try {
        m_machine.requireWritable(hostPath);
        if (fs::remove_all(hostPath, ec), ec)
            throw std::system_error(ec);
        m_log.write(QStringLiteral("removed with what was left in it: ") + name);
    } catch (const std::exception& error) {
        m_failures.append(
            QStringLiteral("%1: not removed (%2)").arg(name, QString::fromUtf8(error.what())));
        m_log.write(QStringLiteral("not removed: ") + m_failures.last());
    }
}

Uninstaller::Status Uninstaller::report(Status status, const QString& text)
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
           status == Uninstalled ? QStringLiteral("Uninstall.done")
                                 : QStringLiteral("Uninstall.failed"));
    return status;
}

} // namespace zrv::tools
