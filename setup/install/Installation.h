#pragma once

#include "machine/InstallJournal.h"
#include "machine/InstallLog.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>

namespace zrv::setup {

// How much a step of the install run matters. Without a required step the product is
// not whole, and the run rolls back; an extra that fails is undone alone and named on
// the success page; a cosmetic one (the progress bar) is only traced.
enum class StepKind { Required, Extra, Cosmetic };

// The wizard's installation as the machine records it: every change of this process
// (and of the programs it starts) in the machine's install journal, committed when the
// wizard ends on the success page and rolled back on any other end, and the install
// log, "C:\WINDOWS\Installer\zorva-setup.log" beside the journal unless given elsewhere.
class Installation
{
public:
    static Installation& instance();

    // The program records its installation, with the log in logFile (a host path) when
    // one is given; the wizard's pages in tests record none.
    void enable(const QString& logFile = {});

    // When enabled: rolls back what a setup that was killed left unfinished, then
    // records this process's changes. A run that an earlier start could not wholly undo,
    // and said so, is tried again when retryNotUndone answers true for what it left, and
    // closed as it stands when false. The number of runs rolled back; throws
    // InstallJournalError when the journal is damaged, std::runtime_error when the log
    // cannot be opened.
    int open(const std::filesystem::path& machineRoot,
             const std::function<bool(const QStringList&)>& retryNotUndone = {});
    bool isOpen() const { return m_journal != nullptr; }
    // What the last open() could not undo of a run cut short.
    const QStringList& recoveryFailures() const { return m_recoveryFailures; }

    // A line of the log, with the time.
    void log(const QString& line);
    // What really went wrong behind a message whose text the design fixes: to the log,
    // and to whoever else wants to know (an unattended run prints it).
    void noteCause(const QString& cause);
    void setCauseHandler(std::function<void(const QString&)> handler)
    {
        m_causeHandler = std::move(handler);
    }

    // Runs a step: its outcome goes to the log, and its failure to failures() or
    // extrasNotDone(), by its kind. True when it ended normally.
    bool runStep(const QString& step, StepKind kind, const std::function<void()>& action);
    const QStringList& failures() const { return m_failures; }
    const QStringList& extrasNotDone() const { return m_extrasNotDone; }

    // Commits the run before the program says it is installed or starts what it
    // installed; false when it cannot be (finish() then rolls it back, with status 1).
    bool commit();
    // Ends the run: committed on status 0, else rolled back. A run that cannot be
    // committed is rolled back too, and its status is then 1.
    struct Ending
    {
        int status = 0;
        bool rolledBack = false; // the run had changed the machine and was undone
        QStringList notUndone;   // what could not be undone, in words
    };
    Ending finish(int status);
    // Whether this run changed the machine at all.
    bool changedMachine() const { return m_journal && m_journal->runId() != 0; }

    // Forgets the run without ending it; for tests, which run many wizards in one process.
    void reset();

private:
    Installation() = default;

    bool m_enabled = false;
    std::unique_ptr<InstallJournal> m_journal;
    QString m_logFile;
    InstallLog m_log;
    QStringList m_recoveryFailures;
    QStringList m_failures;
    QStringList m_extrasNotDone;
    enum class Commit { NotYet, Done, Failed } m_commit = Commit::NotYet;
    std::function<void(const QString&)> m_causeHandler;
};

} // namespace zrv::setup
