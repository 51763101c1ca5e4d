/*
 * Records one setup run in the machine's install journal and in the install log. enable() arms the
 * instance. open() then creates the journal under the machine root, opens the log, waits for
 * earlier registrations, rolls back runs that were killed, and starts recording. runStep() wraps
 * each step; a failed extra is rolled back to a journal mark taken before it. commit() and
 * finish() end the run. The m_commit state stops a second commit, and finish() drops the journal
 * and closes the log, so nothing records after it.
 */
#include "install/Installation.h"

#include "install/ComponentRegistration.h"
#include "install/TracedCall.h"
#include "machine/Debug.h"

#include <stdexcept>

namespace zrv::setup {

namespace {

// Registrations started by a run record into it until they end; a run is settled (or a
// killed one undone) once none is left writing.
void settleRegistrations()
{
    // The wait is capped at 30 seconds. On timeout, only a trace line is written and settling goes
    // on.
    constexpr int RegistrationsTimeoutMs = 30000;
    if (!waitForRegistration(runningRegistrations(), RegistrationsTimeoutMs))
        trace(QStringLiteral("registrations still running while the installation is settled"));
}

} // namespace

Installation& Installation::instance()
{
    static Installation installation;
    return installation;
}

void Installation::enable(const QString& logFile)
{
    m_enabled = true;
    m_logFile = logFile;
}

int Installation::open(const std::filesystem::path& machineRoot,
                       const std::function<bool(const QStringList&)>& retryNotUndone)
{
    // When not enabled, nothing is opened or recovered, and 0 reports no rolled-back run. isOpen()
    // stays false, so commit() and finish() then do nothing.
    if (!m_enabled)
        return 0;
    m_journal = std::make_unique<InstallJournal>(machineRoot);
    // A machine made before it had a folder for the journal gets one.
    std::error_code ec;
    // The error_code overload keeps a failure here from throwing.
    std::filesystem::create_directories(m_journal->file().parent_path(), ec);
    // An empty m_logFile puts the log beside the journal. The path is made absolute before it is
    // opened and handed to the journal.
    const std::filesystem::path logFile = std::filesystem::absolute(
        m_logFile.isEmpty() ? InstallLog::besideJournal(*m_journal)
                            : std::filesystem::path(m_logFile.toStdString()));
    try {
        m_log.open(logFile);
    } catch (const std::runtime_error&) {
        // If the log cannot be opened, the journal is dropped before rethrowing. The instance is
        // then not open, and later commit() and finish() calls do nothing.
        m_journal.reset();
        throw;
    }
    log(QStringLiteral("== SetupZI %1 on the machine %2")
            .arg(QStringLiteral(ZRV_VERSION), QString::fromStdString(machineRoot.string())));
    // The journal writes its own lines through this log, so it is connected only after the log is
    // open.
    m_journal->setLog([this](const QString& line) { log(line); },
                      QString::fromStdString(logFile.string()));
    // Registrations still running are waited for before recovery undoes an earlier run.
    settleRegistrations();
    // Recovery comes before open(), so this run's records begin only after killed runs are rolled
    // back. Whatever recovery cannot undo goes to m_recoveryFailures.
    const int recovered = m_journal->recover(&m_recoveryFailures, retryNotUndone);
    m_journal->open(QStringLiteral("SetupZI"));
    return recovered;
}

void Installation::log(const QString& line)
{
    m_log.write(line);
}

void Installation::noteCause(const QString& cause)
{
    trace(QStringLiteral("cause: ") + cause);
    log(QStringLiteral("cause: ") + cause);
    // The handler is optional. Without one, the cause reaches only the trace and the log.
    if (m_causeHandler)
        m_causeHandler(cause);
}

bool Installation::runStep(const QString& step, StepKind kind, const std::function<void()>& action)
{
    // Only an extra step takes a mark, because only a failed extra is rolled back on its own.
    // Without a journal, the mark stays 0 and is never used.
    const int mark = kind == StepKind::Extra && m_journal ? m_journal->mark() : 0;
    const QString failed = QStringLiteral("install step \"%1\" failed").arg(step);
    const std::optional<QString> why = failureOf(failed, [&] {
        action();
        // Cosmetic steps write no "done" line, which keeps progress-bar updates out of the log.
        if (kind != StepKind::Cosmetic)
            log(QStringLiteral("step \"%1\": done").arg(step));
    });
    if (!why)
        return true;
    log(QStringLiteral("step \"%1\": failed: %2").arg(step, *why));
    // A required failure is listed in failures() for the caller. An extra is listed only in
    // extrasNotDone().
    if (kind == StepKind::Required)
        m_failures.append(QStringLiteral("%1: %2").arg(step, *why));
    if (kind == StepKind::Extra) {
        // A rollback that throws is logged, and the step is still listed as not done. runStep
        // itself never passes that exception on.
        try {
            if (m_journal)
                for (const QString& left : m_journal->rollBackTo(mark))
                    log(QStringLiteral("not undone: ") + left);
        } catch (const std::exception& e) {
            log(QStringLiteral("step \"%1\" not undone: %2")
                    .arg(step, QString::fromUtf8(e.what())));
        }
        m_extrasNotDone.append(step);
    }
    return false;
}

bool Installation::commit()
{
    // Without a journal, or once a commit has been tried, the stored outcome answers. For example,
    // after a failed commit this returns false and never commits again.
    if (!m_journal || m_commit != Commit::NotYet)
        return m_commit != Commit::Failed;
    // Registrations are settled first, so they have finished before the journal is committed.
    settleRegistrations();
    try {
        m_journal->commit();
        m_commit = Commit::Done;
    } catch (const std::exception& e) {
        log(QStringLiteral("the installation cannot be committed: %1")
                .arg(QString::fromUtf8(e.what())));
        m_commit = Commit::Failed;
    }
    return m_commit == Commit::Done;
}

Installation::Ending Installation::finish(int status)
{
    Ending ending{status, false, {}};
    // With no journal (not enabled, or open failed), the given status comes back as it is.
    if (!m_journal)
        return ending;
    const bool changed = changedMachine();
    // For example, finish(0) with a commit that fails gives status 1 and goes on to a rollback.
    if (status == 0 && !commit())
        ending.status = 1;
    settleRegistrations();
    if (ending.status != 0) {
        try {
            ending.notUndone = m_journal->rollBack();
        } catch (const std::exception& e) {
            ending.notUndone.append(QString::fromUtf8(e.what()));
        }
        // rolledBack is set only when the run had changed something, and notUndone may still list
        // leftovers.
        ending.rolledBack = changed;
    }
    log(QStringLiteral("== ended with status %1: %2")
            .arg(ending.status)
            .arg(ending.status == 0           ? QStringLiteral("installed")
                 : !changed                   ? QStringLiteral("nothing was changed")
                 : ending.notUndone.isEmpty() ? QStringLiteral("every change undone")
                                              : QStringLiteral("changes left: ") +
                                                    ending.notUndone.join(QStringLiteral("; "))));
    m_journal.reset();
    m_log.close();
    return ending;
}

void Installation::reset()
{
    m_enabled = false;
    m_journal.reset();
    m_log.close();
    m_logFile.clear();
    m_recoveryFailures.clear();
    m_failures.clear();
    m_extrasNotDone.clear();
    // The cause handler is kept across reset().
    m_commit = Commit::NotYet;
}

} // namespace zrv::setup
