#pragma once

#include "machine/InstallOperation.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace zrv {

class Machine;

// The machine's write-ahead journal of installations, "C:\WINDOWS\Installer\zorva-
// journal.txt": one text line a record (JSON and a checksum), written and flushed
// before the change it describes is made, so that a run cut short at any instant can
// be undone from it. The old bytes of replaced files are kept beside it, in
// "zorva-journal-files". A run is begun, then committed, rolled back, or later
// uninstalled; a run that a killed process left open is rolled back by the next start.
//
// Once opened by a process, the journal is that process's: every change that the
// machine's writers make (files, folders, registry keys and values, programs started)
// is recorded in its run, and programs it starts while the run is open record theirs
// in the same run (ZRV_INSTALL_RUN).
class InstallJournal : private RegistryChangeObserver
{
public:
    // Abandoned: a run that could not be wholly undone, closed as it stands on the
    // user's word; what it left is in the install log.
    enum class State { Open, Committed, RolledBack, Uninstalled, Abandoned };
    struct Run
    {
        int id = 0;
        QString program;
        QString began; // ISO 8601, UTC
        State state = State::Open;
        QList<InstallOperation> operations;
        // What a recovery could not undo of this open run and told; empty until then.
        QStringList notUndone;
    };

    // The journal of the machine at root. Nothing is read or written yet.
    explicit InstallJournal(const std::filesystem::path& machineRoot);
    ~InstallJournal();
    InstallJournal(const InstallJournal&) = delete;
    InstallJournal& operator=(const InstallJournal&) = delete;

    static const QString Folder; // "C:\WINDOWS\Installer"
    std::filesystem::path file() const;
    std::filesystem::path backupFolder() const;
    // Room kept on the disk while a run is open, given back for undoing it: a full disk
    // must not keep a run from being undone.
    std::filesystem::path reserveFile() const;
    static constexpr std::int64_t ReserveBytes = 4 << 20;

    // Every run recorded, oldest first. Throws InstallJournalError, naming the file and
    // the line, when any record is damaged; a last line cut short (a write that never
    // ended, so a change never made) is left out.
    QList<Run> runs() const;

    // Makes this journal the process's; a run is begun at the first change recorded.
    void open(const QString& program);
    // The program that started this one recorded into a run that is still open: joins it,
    // and tells its changes in that program's install log (ZRV_INSTALL_LOG).
    static std::unique_ptr<InstallJournal> joinFromEnvironment();
    static InstallJournal* active();
    int runId() const { return m_runId; } // 0 while nothing was recorded

    // Ends the process's run as a whole installation; the journal stops recording.
    void commit();
    // Undoes the process's run, latest change first; the journal stops recording. The
    // changes that could not be undone, in words; the run stays open when there are any,
    // so that the next start tries again.
    QStringList rollBack();
    // The changes that the process's run holds so far, and the undoing of those recorded
    // after such a mark (a step that failed alone); the run goes on recording.
    int mark() const;
    QStringList rollBackTo(int mark);
    // Rolls back every run that was left open; the number of runs rolled back. A run
    // that cannot be wholly undone stays open; when failures is given, what it left goes
    // there, to be told, and the run records it (Run::notUndone). A run told so at an
    // earlier recovery is not tried again on its own: retryTold, given what it left,
    // says whether to try again (true) or to abandon it (false); without it, it waits.
    int recover(QStringList* failures = nullptr,
                const std::function<bool(const QStringList&)>& retryTold = {});
    // Undoes every committed run, latest first; what could not be undone, in words. Within
    // a run, changes go latest first, and, when order is given, those of a lower order
    // before all of a higher one: an uninstaller killed half way must still be there to
    // finish the job.
    QStringList uninstall(const std::function<int(const InstallOperation&)>& order = {});

    // Receives one line for each change recorded and each change undone. Programs started
    // while the run is open tell theirs in logFile (a host path) when one is given.
    void setLog(std::function<void(const QString&)> log, const QString& logFile = {});

    // The records of the machine's drive (MachineDrive.h) and of programs started.
    void recordFileChange(const std::filesystem::path& hostPath);
    void recordFolderCreation(const std::filesystem::path& hostPath);
    void recordProgramStart(const QString& commandLine);

private:
    bool keyCreating(std::uint32_t root, const QString& keyPath) override;
    bool valueChanging(std::uint32_t root, const QString& keyPath, const QString& name,
                       const RegValue* old, const RegValue* fresh) override;
    bool treeDeleting(std::uint32_t root, const QString& keyPath,
                      const RegistryTree& tree) override;

    // A join needs only the runs' states: records of operations are then checked
    // (checksum, JSON) but not decoded.
    enum class Operations { Read, Skip };
    QList<Run> readRuns(Operations operations) const;
    Machine& machine() const;
    void activate();
    void deactivate();
    void record(const InstallOperation& operation);
    bool recordRegistry(const InstallOperation& operation);
    bool undoneWithCreatedKey(const InstallOperation& operation) const;
    void begin();
    // Synced: on the disk before the call returns, as a record of a change that something
    // must undo is before the change is made. Unsynced: a record with nothing to undo (a
    // run begun, a program started), which reaches the disk with the next synced one.
    enum class Sync { Now, WithNext };
    void appendRecord(const QJsonObject& record, Sync sync = Sync::Now);
    QStringList undo(const Run& run);
    void end(int runId, const char* event);
    // Ends an open run that could not be wholly undone as it stands.
    void abandon(const Run& run);
    void removeBackups(int runId) const;
    // Drops the records that nothing can need any more (see JournalCompaction), so that
    // the old data of what ended runs replaced does not stay on the machine.
    void compact() const;
    void makeReserve() const;
    void releaseReserve() const;
    void recordMissingFolders(const std::filesystem::path& folder);
    void log(const QString& line) const;

    std::filesystem::path m_root;
    mutable std::unique_ptr<Machine> m_machine; // opened on first use
    QString m_program;
    int m_runId = 0;
    bool m_joined = false;
    int m_backups = 0;
    QString m_logFile;
    QSet<QString> m_recorded; // targets whose state before the run is already kept
    // Keys that the run created since the last mark, in upper case: what is written below
    // them goes with them.
    mutable QSet<QString> m_createdKeys;
    std::function<void(const QString&)> m_log;
};

// What a starter of programs on the machine's behalf calls before it starts one; it does
// nothing unless the process has an open journal, and throws ComError 75 when the start
// cannot be recorded (then the program must not be started). Files and folders are
// recorded by the machine's drive (MachineDrive.h), through which every change goes.
void journalProgramStart(const QString& commandLine);

} // namespace zrv
