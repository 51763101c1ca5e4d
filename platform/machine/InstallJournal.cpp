/*
 * Keeps an append-only journal of an installation's changes so that they can be rolled back,
 * recovered after a crash or uninstalled. Each record is a compact JSON line, a tab and a
 * checksum, below a header line. appendRecord writes under an exclusive flock, and readRuns folds
 * the lines back into runs holding their operations and final state. While active, a journal is
 * the registry's change observer and is told of file, folder and program-start changes. begin
 * opens a run on the first change, reserving disk room and exporting the run id so that child
 * processes join it; commit, rollBack, recover and uninstall close runs with an event record and
 * then compact the file.
 */
#include "machine/InstallJournal.h"

#include "com/ComError.h"
#include "machine/Debug.h"
#include "machine/InstallLog.h"
#include "machine/JournalCompaction.h"
#include "machine/Machine.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zrv {
namespace {

// The first line of every journal; readRuns refuses a file whose first line differs, and
// appendRecord writes it into an empty file.
constexpr QByteArrayView Header = "zorva install journal 1";
constexpr const char* RunVariable = "ZRV_INSTALL_RUN";
constexpr const char* LogVariable = "ZRV_INSTALL_LOG";
constexpr std::int32_t PathFileAccessError = 75;

// The journal that active() returns; deactivate clears it only while it still points at the same
// instance.
std::atomic<InstallJournal*> activeJournal{nullptr};
// Serialises the journal's recording and closing calls within this process; being recursive, it
// may be taken again by a thread that already holds it.
std::recursive_mutex journalMutex;

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// qChecksum of the JSON bytes as lowercase hex, zero-padded to four digits: a sum of 0x3a is
// written "003a".
QByteArray checksum(QByteArrayView json)
{
    return QByteArray::number(qChecksum(json), 16).rightJustified(4, '0');
}

// Every recording failure becomes a ComError thrown into the operation being recorded, naming what
// could not be recorded and why.
[[noreturn]] void cannotRecord(const QString& what, const QString& why)
{
    throw ComError(PathFileAccessError, QStringLiteral("Machine"),
                   QStringLiteral("cannot record %1 in the install journal: %2").arg(what, why));
}

QString systemError()
{
    return QString::fromStdString(std::generic_category().message(errno));
}

// An open descriptor closed on every way out.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Loops over short writes and retries EINTR. A write of zero bytes counts as failure, so the loop
// cannot spin.
bool writeAll(int fd, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(fd, bytes.data(), static_cast<size_t>(bytes.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
}

// The journal file opened and locked against every other writer. A compaction replaces
// the file while a writer waits for the lock: the writer then opens the new one.
Descriptor lockedJournal(const fs::path& path)
{
    // Once the lock is held, the opened file and the path are compared by inode and device. If a
    // compaction renamed a new file into place meanwhile, the old descriptor is closed by its
    // destructor and the loop opens the new one. O_NOFOLLOW makes a symbolic link at the path fail
    // the open.
    for (;;) {
        Descriptor fd{::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644)};
        if (fd.fd < 0 || ::flock(fd.fd, LOCK_EX) != 0)
            cannotRecord(QStringLiteral("a change"), systemError());
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(fd.fd, &opened) != 0)
            cannotRecord(QStringLiteral("a change"), systemError());
        if (::stat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev)
            return Descriptor{std::exchange(fd.fd, -1)};
    }
}

// pread from offset 0 reads through the locked descriptor itself, so the bytes are those of the
// file holding the lock, whatever the path names by then.
QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw std::system_error(errno, std::generic_category(), "read");
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
        at += got;
    }
}

// Copies a file with its bytes on the disk before the copy is named.
bool copyDurably(const fs::path& from, const fs::path& to)
{
    // The copy is written to "<to>.part", synced and then renamed, so the name appears only with
    // complete bytes. On any failure the partial file is removed and false is returned.
    QFile source(QString::fromStdString(from.string()));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    const fs::path partial = to.string() + ".part";
    const Descriptor out{::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
    const bool written = out.fd >= 0 && writeAll(out.fd, bytes) && ::fsync(out.fd) == 0;
    std::error_code ec;
    if (!written || (fs::rename(partial, to, ec), ec)) {
        fs::remove(partial, ec);
        return false;
    }
    return true;
}

// The install log of the program that started this one: each line written whole, so
// that the lines of both stay apart.
std::function<void(const QString&)> appendingTo(const QString& logFile)
{
    // An empty name, or a log that cannot be opened, yields an empty function, and log() then
    // writes nothing.
    if (logFile.isEmpty())
        return {};
    auto log = std::make_shared<InstallLog>();
    try {
        log->open(logFile.toStdString());
    } catch (const std::runtime_error& e) {
        trace(QString::fromUtf8(e.what()));
        return {};
    }
    // The shared_ptr keeps the log open for as long as the returned function lives. Each line is
    // prefixed with this process's id.
    return [log](const QString& line) {
        log->write(QStringLiteral("[process %1] ").arg(::getpid()) + line);
    };
}

// Open maps to "begin", the event that opens a run.
const char* eventName(InstallJournal::State state)
{
    switch (state) {
    case InstallJournal::State::Committed:
        return "commit";
    case InstallJournal::State::RolledBack:
        return "rollback";
    case InstallJournal::State::Uninstalled:
        return "uninstall";
    case InstallJournal::State::Abandoned:
        return "abandon";
    case InstallJournal::State::Open:
        break;
    }
    return "begin";
}

// What a recovery told that it could not undo of a run.
QStringList toldList(const QJsonObject& record)
{
    // A "told" record must carry a non-empty array; anything else is thrown, and readRuns reports
    // it as damage at that line.
    const QJsonValue left = record.value(QStringLiteral("left"));
    if (!left.isArray() || left.toArray().isEmpty())
        throw InstallJournalError("no list of what was not undone");
    return left.toVariant().toStringList();
}

} // namespace

const QString InstallJournal::Folder = QStringLiteral("C:\\WINDOWS\\Installer");

InstallJournal::InstallJournal(const fs::path& machineRoot) : m_root(machineRoot) {}

InstallJournal::~InstallJournal()
{
    deactivate();
}

// The Machine is built on first use, so even const methods such as file() construct it.
Machine& InstallJournal::machine() const
{
    if (!m_machine)
        m_machine = std::make_unique<Machine>(m_root);
    return *m_machine;
}

fs::path InstallJournal::file() const
{
    return machine().mapPath(Folder + QStringLiteral("\\zorva-journal.txt"));
}

fs::path InstallJournal::backupFolder() const
{
    return machine().mapPath(Folder + QStringLiteral("\\zorva-journal-files"));
}

fs::path InstallJournal::reserveFile() const
{
    return machine().mapPath(Folder + QStringLiteral("\\zorva-journal-reserve"));
}

// ReserveBytes are allocated and synced before a run's first record, so a disk too full for them
// fails the begin. releaseReserve gives the room back before any undo or closing record.
void InstallJournal::makeReserve() const
{
    const fs::path reserve = reserveFile();
    std::error_code ec;
    fs::create_directories(reserve.parent_path(), ec);
    const Descriptor fd{::open(reserve.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
    // posix_fallocate returns its error number instead of setting errno. So error holds that
    // number, and errno is consulted only when the open or the fsync failed.
    const int error = fd.fd < 0 ? errno : ::posix_fallocate(fd.fd, 0, ReserveBytes);
    if (error != 0 || ::fsync(fd.fd) != 0) {
        fs::remove(reserve, ec);
        cannotRecord(QStringLiteral("a new installation"),
                     QStringLiteral("no room for the %1 bytes kept to undo it: %2")
                         .arg(ReserveBytes)
                         .arg(QString::fromStdString(
                             std::generic_category().message(error ? error : errno))));
    }
}

void InstallJournal::releaseReserve() const
{
    std::error_code ec;
    fs::remove(reserveFile(), ec);
}

InstallJournal* InstallJournal::active()
{
    return activeJournal;
}

// Makes this journal the one active() returns and the registry store's change observer.
void InstallJournal::activate()
{
    activeJournal = this;
    RegistryStore::setChangeObserver(this);
}

void InstallJournal::deactivate()
{
    InstallJournal* self = this;
    // The exchange clears only when this journal is still the active one. Destroying a journal
    // that was replaced leaves the newer one registered.
    if (activeJournal.compare_exchange_strong(self, nullptr))
        RegistryStore::setChangeObserver(nullptr);
}

void InstallJournal::setLog(std::function<void(const QString&)> log, const QString& logFile)
{
    m_log = std::move(log);
    m_logFile = logFile;
}

void InstallJournal::log(const QString& line) const
{
    if (m_log)
        m_log(line);
}

QList<InstallJournal::Run> InstallJournal::runs() const
{
    return readRuns(Operations::Read);
}

QList<InstallJournal::Run> InstallJournal::readRuns(Operations operations) const
{
    const fs::path path = file();
    QFile input(QString::fromStdString(path.string()));
    // No journal file means no runs, not damage.
    if (!input.exists())
        return {};
    if (!input.open(QIODevice::ReadOnly))
        throw InstallJournalError("cannot read the install journal " + path.string() + ": " +
                                  input.errorString().toStdString());
    QList<QByteArray> lines = input.readAll().split('\n');
    lines.removeLast(); // the text after the last line end: empty, or a record never finished
    const auto damaged = [&path](qsizetype line, const std::string& why) {
        return InstallJournalError("the install journal " + path.string() + " is damaged at line " +
                                   std::to_string(line + 1) + " (" + why + "); nothing was undone");
    };
    if (lines.isEmpty())
        return {};
    if (lines.first() != Header)
        throw damaged(0, "it is not an install journal of this version");
    QList<Run> runs;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        // The checksum follows the last tab; compact JSON escapes tabs inside strings, so that tab
        // is the separator.
        const qsizetype tab = line.lastIndexOf('\t');
        if (tab < 0 || line.mid(tab + 1) != checksum(QByteArrayView(line).first(tab)))
            throw damaged(i, "its checksum does not match");
        QJsonParseError error;
        const QJsonObject record = QJsonDocument::fromJson(line.first(tab), &error).object();
        // Run ids start at 1, so a missing or non-numeric "run" field, which toInt reads as 0, is
        // damage.
        const int id = record.value(QStringLiteral("run")).toInt();
        if (error.error != QJsonParseError::NoError || id <= 0)
            throw damaged(i, "it is not a record");
        const QString event = record.value(QStringLiteral("event")).toString();
        // A "begin" record adds a fresh Open run; every other record must name a run begun on an
        // earlier line.
        if (event == QLatin1String("begin")) {
            runs.append({id,
                         record.value(QStringLiteral("program")).toString(),
                         record.value(QStringLiteral("time")).toString(),
                         State::Open,
                         {},
                         {}});
            continue;
        }
        const auto run =
            std::find_if(runs.begin(), runs.end(), [id](const Run& r) { return r.id == id; });
        if (run == runs.end())
            throw damaged(i, "its run never began");
        try {
            if (record.contains(QStringLiteral("op"))) {
                // With Operations::Skip, op records are only checked for belonging to a begun run,
                // not parsed.
                if (operations == Operations::Read)
                    run->operations.append(
                        InstallOperation::fromJson(record.value(QStringLiteral("op")).toObject()));
            } else if (event == QLatin1String("commit"))
                run->state = State::Committed;
            else if (event == QLatin1String("rollback"))
                run->state = State::RolledBack;
            else if (event == QLatin1String("uninstall"))
                run->state = State::Uninstalled;
            else if (event == QLatin1String("abandon"))
                run->state = State::Abandoned;
            else if (event == QLatin1String("told"))
                run->notUndone = toldList(record);
            else
                throw InstallJournalError("unknown event");
        } catch (const InstallJournalError& e) {
            // An InstallJournalError thrown while applying a record is reported again with its
            // line number and the note that nothing was undone.
            throw damaged(i, e.what());
        }
    }
    return runs;
}

void InstallJournal::appendRecord(const QJsonObject& record, Sync sync)
{
    const fs::path path = file();
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const QByteArray json = QJsonDocument(record).toJson(QJsonDocument::Compact);
    const QByteArray line = json + '\t' + checksum(json) + '\n';
    // The lock holds until fd is destroyed at the end of the method, so the truncation and the
    // append below see no other writer.
    const Descriptor fd = lockedJournal(path);
    // A record that a killed process left half written never described a change made.
    off_t size = ::lseek(fd.fd, 0, SEEK_END);
    char last = '\n';
    if (size > 0 && ::pread(fd.fd, &last, 1, size - 1) != 1)
        cannotRecord(QStringLiteral("a change"), systemError());
    // A file not ending in a newline is cut back to just after its last newline. For example, a
    // 120-byte file whose last newline is at offset 99 becomes 100 bytes.
    if (last != '\n') {
        QFile existing(QString::fromStdString(path.string()));
        const qsizetype end =
            existing.open(QIODevice::ReadOnly) ? existing.readAll().lastIndexOf('\n') + 1 : 0;
        if (::ftruncate(fd.fd, end) != 0)
            cannotRecord(QStringLiteral("a change"), systemError());
        size = end;
    }
    // An empty file, or one cut back to nothing, gets the header first.
    const QByteArray bytes = size == 0 ? Header.toByteArray() + '\n' + line : line;
    // Sync::Now waits for fdatasync; Sync::WithNext leaves the bytes to be flushed by a later
    // synced record.
    if (::lseek(fd.fd, 0, SEEK_END) < 0 || !writeAll(fd.fd, bytes) ||
        (sync == Sync::Now && ::fdatasync(fd.fd) != 0)) {
        const QString why = systemError();
        // Leaves no half record behind to be read as damage.
        if (::ftruncate(fd.fd, size) != 0)
            trace(
                QStringLiteral("install journal: cannot cut a half record: %1").arg(systemError()));
        cannotRecord(QStringLiteral("a change"), why);
    }
}

void InstallJournal::open(const QString& program)
{
    std::lock_guard lock(journalMutex);
    m_program = program;
    activate();
}

std::unique_ptr<InstallJournal> InstallJournal::joinFromEnvironment()
{
    // qEnvironmentVariableIntValue gives 0 when the variable is missing or not a number, and then
    // there is nothing to join.
    const int id = qEnvironmentVariableIntValue(RunVariable);
    if (id <= 0)
        return nullptr;
    try {
        auto journal = std::make_unique<InstallJournal>(Machine::current().root());
        for (const Run& run : journal->readRuns(Operations::Skip)) {
            // Only a run still open in the journal is joined. m_joined then keeps commit and
            // rollBack from closing a run this process did not begin.
            if (run.id == id && run.state == State::Open) {
                journal->m_runId = id;
                journal->m_joined = true;
                journal->setLog(appendingTo(qEnvironmentVariable(LogVariable)));
                journal->activate();
                return journal;
            }
        }
    } catch (const std::exception& e) {
        trace(QStringLiteral("install journal: run %1 not joined: %2")
                  .arg(id)
                  .arg(QString::fromUtf8(e.what())));
    }
    return nullptr;
}

void InstallJournal::begin()
{
    // A run is begun once; later changes reuse m_runId.
    if (m_runId)
        return;
    // The new id is one past the highest in the journal: with runs 1, 2 and 5 recorded it is 6,
    // and an empty journal gives 1.
    int id = 1;
    try {
        for (const Run& run : runs())
            id = std::max(id, run.id + 1);
    } catch (const InstallJournalError& e) {
        cannotRecord(QStringLiteral("a new installation"), QString::fromUtf8(e.what()));
    }
    // The reserve is made before the begin record and released if that record fails, so no run is
    // left open without its reserved room.
    makeReserve();
    try {
        appendRecord({{QStringLiteral("run"), id},
                      {QStringLiteral("event"), QStringLiteral("begin")},
                      {QStringLiteral("program"), m_program},
                      {QStringLiteral("time"), now()}},
                     Sync::WithNext);
    } catch (...) {
        releaseReserve();
        throw;
    }
    m_runId = id;
    // Child processes inherit the run id and the log file, and joinFromEnvironment makes them
    // record into this run.
    qputenv(RunVariable, QByteArray::number(id));
    if (!m_logFile.isEmpty())
        qputenv(LogVariable, m_logFile.toUtf8());
    log(QStringLiteral("installation %1 begun by %2").arg(id).arg(m_program));
}

void InstallJournal::record(const InstallOperation& operation)
{
    begin();
    // Process starts are synced together with the next record; every other operation is on disk
    // before record returns.
    appendRecord({{QStringLiteral("run"), m_runId}, {QStringLiteral("op"), operation.toJson()}},
                 operation.kind == InstallOperation::Kind::ProcessStart ? Sync::WithNext
                                                                        : Sync::Now);
}

void InstallJournal::recordMissingFolders(const fs::path& folder)
{
    std::error_code ec;
    QList<fs::path> missing;
    // Walks up from folder while the path is missing and still maps to a Windows path, prepending
    // each one, so the outermost missing folder is recorded first. For example, with C:\A present
    // and C:\A\B\C asked, the records are C:\A\B, then C:\A\B\C.
    for (fs::path at = folder;
         !at.empty() && !fs::exists(at, ec) && !machine().windowsPath(at).isEmpty();
         at = at.parent_path())
        missing.prepend(at);
    for (const fs::path& at : missing) {
        const QString target = machine().windowsPath(at);
        // The "D:" prefix on the lowercased target keeps one record per folder per run, whatever
        // its case.
        if (m_recorded.contains(QStringLiteral("D:") + target.toLower()))
            continue;
        const InstallOperation operation{
            InstallOperation::Kind::FolderCreate, target, {}, {}, {}, {}, {}};
        record(operation);
        m_recorded.insert(QStringLiteral("D:") + target.toLower());
        log(operation.describe());
    }
}

void InstallJournal::recordFileChange(const fs::path& hostPath)
{
    std::lock_guard lock(journalMutex);
    const QString target = machine().windowsPath(hostPath);
    if (target.isEmpty())
        return;
    const QString key = QStringLiteral("F:") + target.toLower();
    InstallOperation operation{InstallOperation::Kind::FileWrite, target, {}, {}, {}, {}, {}};
    std::error_code ec;
    // Only the first write of a file in a run is recorded and backed up. Later writes are logged
    // as "kept", since the first backup already holds the bytes to restore.
    if (!m_recorded.contains(key)) {
        begin();
        recordMissingFolders(hostPath.parent_path());
        if (fs::is_regular_file(hostPath, ec)) {
            // Backups are named <run>-<pid>-<count>.bak; for example, 3-4711-2.bak is the second
            // backup process 4711 made in run 3. removeBackups finds a run's files by the "<run>-"
            // prefix.
            operation.backup =
                QStringLiteral("%1-%2-%3.bak").arg(m_runId).arg(::getpid()).arg(++m_backups);
            fs::create_directories(backupFolder(), ec);
            // If the old bytes cannot be copied durably, the change fails before its operation is
            // recorded.
            if (!copyDurably(hostPath, backupFolder() / operation.backup.toStdString()))
                cannotRecord(target, QStringLiteral("its old bytes cannot be kept"));
        }
        record(operation);
        m_recorded.insert(key);
    } else if (fs::is_regular_file(hostPath, ec)) {
        operation.backup = QStringLiteral("kept");
    }
    log(operation.describe());
}

void InstallJournal::recordFolderCreation(const fs::path& hostPath)
{
    std::lock_guard lock(journalMutex);
    recordMissingFolders(hostPath);
}

void InstallJournal::recordProgramStart(const QString& commandLine)
{
    std::lock_guard lock(journalMutex);
    const InstallOperation operation{
        InstallOperation::Kind::ProcessStart, commandLine, {}, {}, {}, {}, {}};
    record(operation);
    log(operation.describe());
}

// Undoing the creation of a key deletes its whole tree, so the keys and values written
// below a key that this run created need no record of their own, unless a mark was taken
// since: undoing back to the mark must take them off alone.
bool InstallJournal::undoneWithCreatedKey(const InstallOperation& operation) const
{
    if (operation.kind != InstallOperation::Kind::KeyCreate &&
        operation.kind != InstallOperation::Kind::ValueWrite)
        return false;
    // Keys are compared in upper case. For KeyCreate the search starts at the parent, because the
    // key's own entry is not in m_createdKeys yet. A value written under X\A\B\C after X\A\B was
    // created tests X\A\B\C, then X\A\B, and stops there.
    QString key = operation.target.toUpper();
    if (operation.kind == InstallOperation::Kind::KeyCreate)
        key.truncate(std::max<qsizetype>(key.lastIndexOf(u'\\'), 0));
    for (; !key.isEmpty(); key.truncate(std::max<qsizetype>(key.lastIndexOf(u'\\'), 0))) {
        if (m_createdKeys.contains(key))
            return true;
    }
    return false;
}

bool InstallJournal::recordRegistry(const InstallOperation& operation)
{
    std::lock_guard lock(journalMutex);
    // The key combines kind, target and value name. TreeDelete is recorded every time, since each
    // record carries the tree as it stands then.
    const QString key = QStringLiteral("R:%1:%2\\%3")
                            .arg(static_cast<int>(operation.kind))
                            .arg(operation.target.toUpper(), operation.valueName.toUpper());
    try {
        if (operation.kind == InstallOperation::Kind::TreeDelete ||
            (!m_recorded.contains(key) && !undoneWithCreatedKey(operation))) {
            record(operation);
            m_recorded.insert(key);
            if (operation.kind == InstallOperation::Kind::KeyCreate)
                m_createdKeys.insert(operation.target.toUpper());
        }
    } catch (const ComError& e) {
        // A failure to record is logged and returned as false rather than thrown.
        log(QStringLiteral("%1: not made, %2").arg(operation.describe(), e.description()));
        return false;
    }
    log(operation.describe());
    return true;
}

bool InstallJournal::keyCreating(std::uint32_t root, const QString& keyPath)
{
    return recordRegistry(
        {InstallOperation::Kind::KeyCreate, KeyPath{root, keyPath}.fullName(), {}, {}, {}, {}, {}});
}

bool InstallJournal::valueChanging(std::uint32_t root, const QString& keyPath, const QString& name,
                                   const RegValue* old, const RegValue* fresh)
{
    InstallOperation operation{InstallOperation::Kind::ValueWrite,
                               KeyPath{root, keyPath}.fullName(),
                               name,
                               {},
                               {},
                               {},
                               {}};
    if (old)
        operation.oldValue = *old;
    if (fresh)
        operation.newValue = *fresh;
    return recordRegistry(operation);
}

bool InstallJournal::treeDeleting(std::uint32_t root, const QString& keyPath,
                                  const RegistryTree& tree)
{
    return recordRegistry({InstallOperation::Kind::TreeDelete,
                           KeyPath{root, keyPath}.fullName(),
                           {},
                           {},
                           {},
                           {},
                           tree});
}

void InstallJournal::end(int runId, const char* event)
{
    appendRecord({{QStringLiteral("run"), runId},
                  {QStringLiteral("event"), QLatin1String(event)},
                  {QStringLiteral("time"), now()}});
    // The run is over whether or not the journal can be made smaller now.
    try {
        compact();
    } catch (const std::exception& e) {
        log(QStringLiteral("install journal not compacted: %1").arg(QString::fromUtf8(e.what())));
    }
}

void InstallJournal::compact() const
{
    const fs::path path = file();
    // Under the journal lock, the compacted copy is written to ".compact", synced and renamed over
    // the path. Writers waiting on the lock then find a different inode and reopen.
    const Descriptor fd = lockedJournal(path);
    QList<QByteArray> lines = readAll(fd.fd).split('\n');
    lines.removeLast(); // empty, or a record never finished
    if (lines.isEmpty() || lines.first() != Header)
        return;
    lines.removeFirst();
    const std::optional<JournalCompaction> compaction = compactJournal(lines);
    // The file is rewritten only when compactJournal dropped at least one record.
    if (!compaction || compaction->dropped == 0)
        return;
    QByteArray text = Header.toByteArray() + '\n';
    for (const QByteArray& record : compaction->records)
        text += record + '\n';
    const fs::path partial = path.string() + ".compact";
    const Descriptor out{
        ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644)};
    std::error_code ec;
    if (out.fd < 0 || !writeAll(out.fd, text) || ::fsync(out.fd) != 0 ||
        (fs::rename(partial, path, ec), ec)) {
        const QString why = systemError();
        fs::remove(partial, ec);
        throw std::runtime_error(why.toStdString());
    }
    // Syncing the folder makes the rename itself durable; a failure to open or sync it is ignored.
    const Descriptor folder{::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd >= 0)
        ::fsync(folder.fd);
    // Names that leave the folder were refused as damage when the records were read.
    for (const QString& backup : compaction->backups)
        fs::remove(backupFolder() / backup.toStdString(), ec);
}

void InstallJournal::removeBackups(int runId) const
{
    std::error_code ec;
    // Matches each name starting with "<run>-", so run 1 does not take run 12's files: "1-" is not
    // a prefix of "12-".
    const QString prefix = QStringLiteral("%1-").arg(runId);
    for (const auto& entry : fs::directory_iterator(backupFolder(), ec)) {
        if (QString::fromStdString(entry.path().filename().string()).startsWith(prefix))
            fs::remove(entry.path(), ec);
    }
}

QStringList InstallJournal::undo(const Run& run)
{
    // Undoing can fail for want of room (a full disk) until what comes after it in the
    // pass frees some; every step sets its target back absolutely, so a second whole
    // pass finishes the job where the first could not.
    constexpr int Passes = 2;
    QStringList failures;
    // A second pass runs only when the first left failures, and its failures replace the first's.
    // Successes are logged in the first pass only.
    for (int pass = 0; pass < Passes && (pass == 0 || !failures.isEmpty()); ++pass) {
        failures.clear();
        // Operations are undone newest first.
        for (auto it = run.operations.crbegin(); it != run.operations.crend(); ++it) {
            try {
                it->undo(machine(), backupFolder());
                if (pass == 0)
                    log(QStringLiteral("undone: ") + it->describe());
            } catch (const std::exception& e) {
                failures.append(
                    QStringLiteral("%1 (%2)").arg(it->describe(), QString::fromUtf8(e.what())));
                log(QStringLiteral("not undone: ") + failures.last());
            }
        }
    }
    return failures;
}

void InstallJournal::commit()
{
    std::lock_guard lock(journalMutex);
    deactivate();
    // A joined process leaves the run to the process that began it: here it only stops observing
    // and forgets what it recorded.
    if (m_runId && !m_joined) {
        // The room kept for undoing lets the last record in on a full disk; a rollback
        // that follows a failure here needs no more than it gives back.
        releaseReserve();
        end(m_runId, eventName(State::Committed));
        log(QStringLiteral("installation %1 committed").arg(m_runId));
        qunsetenv(RunVariable);
        qunsetenv(LogVariable);
    }
    m_runId = 0;
    m_recorded.clear();
    m_createdKeys.clear();
}

QStringList InstallJournal::rollBack()
{
    std::lock_guard lock(journalMutex);
    deactivate();
    // The run is cleared before undoing, so a failure part-way still leaves this journal without a
    // run.
    const int id = std::exchange(m_runId, 0);
    m_recorded.clear();
    m_createdKeys.clear();
    if (!id || m_joined)
        return {};
    qunsetenv(RunVariable);
    qunsetenv(LogVariable);
    releaseReserve();
    for (const Run& run : runs()) {
        if (run.id != id)
            continue;
        const QStringList failures = undo(run);
        // With failures left, no closing record is written and the run stays open, so a later
        // recover finds it again.
        if (failures.isEmpty()) {
            end(id, eventName(State::RolledBack));
            removeBackups(id);
        }
        log(QStringLiteral("installation %1 %2")
                .arg(id)
                .arg(failures.isEmpty() ? "rolled back" : "not wholly rolled back"));
        return failures;
    }
    return {};
}

int InstallJournal::mark() const
{
    std::lock_guard lock(journalMutex);
    // The mark is the count of operations this run has recorded so far; after 7 operations it is
    // 7, and rollBackTo(7) undoes only later ones. Clearing m_createdKeys makes writes under keys
    // created before the mark be recorded again.
    m_createdKeys.clear();
    for (const Run& run : m_runId ? runs() : QList<Run>()) {
        if (run.id == m_runId)
            return static_cast<int>(run.operations.size());
    }
    return 0;
}

QStringList InstallJournal::rollBackTo(int mark)
{
    std::lock_guard lock(journalMutex);
    if (!m_runId)
        return {};
    for (Run run : runs()) {
        if (run.id != m_runId)
            continue;
        // Keeps only the operations recorded after the mark, and undo reverses them newest first.
        run.operations = run.operations.mid(mark);
        // The undoing is not a change of the run; what the run writes next is recorded
        // afresh, whatever it wrote before.
        deactivate();
        const QStringList failures = undo(run);
        activate();
        m_recorded.clear();
        m_createdKeys.clear();
        return failures;
    }
    return {};
}

int InstallJournal::recover(QStringList* failures,
                            const std::function<bool(const QStringList&)>& retryTold)
{
    std::lock_guard lock(journalMutex);
    int recovered = 0;
    for (const Run& run : runs()) {
        // Skips closed runs and this process's own run.
        if (run.state != State::Open || run.id == m_runId)
            continue;
        // Told once, a run that cannot be undone is the user's to decide on: it must not
        // keep every later start busy.
        if (!run.notUndone.isEmpty()) {
            // Without a callback, a run already reported is left alone; a callback answering false
            // closes it as abandoned.
            if (!retryTold)
                continue;
            if (!retryTold(run.notUndone)) {
                abandon(run);
                continue;
            }
        }
        // The run's reserved room is freed before its changes are undone.
        releaseReserve();
        const QStringList left = undo(run);
        if (left.isEmpty()) {
            end(run.id, eventName(State::RolledBack));
            removeBackups(run.id);
        } else if (failures) {
            *failures += left;
            // The "told" record is written only when failures is given; otherwise the run stays
            // open unreported, and the next recover tries it again.
            appendRecord({{QStringLiteral("run"), run.id},
                          {QStringLiteral("event"), QStringLiteral("told")},
                          {QStringLiteral("left"), QJsonArray::fromStringList(left)},
                          {QStringLiteral("time"), now()}});
        }
        log(QStringLiteral("unfinished installation %1 (%2, %3) rolled back")
                .arg(run.id)
                .arg(run.program, run.began));
        // The count covers runs attempted, whether or not every step was undone.
        ++recovered;
    }
    return recovered;
}

void InstallJournal::abandon(const Run& run)
{
    end(run.id, eventName(State::Abandoned));
    log(QStringLiteral("unfinished installation %1 (%2, %3) closed as it stands, not undone: %4")
            .arg(run.id)
            .arg(run.program, run.began, run.notUndone.join(QStringLiteral("; "))));
}

QStringList InstallJournal::uninstall(const std::function<int(const InstallOperation&)>& order)
{
    std::lock_guard lock(journalMutex);
    QStringList failures;
    QList<Run> all = runs();
    // Committed runs are uninstalled newest first.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->state != State::Committed)
            continue;
        // Undone from the end: what goes last comes first in the list.
        if (order)
            std::stable_sort(it->operations.begin(), it->operations.end(),
                             [&order](const InstallOperation& a, const InstallOperation& b) {
                                 return order(a) > order(b);
                             });
        const QStringList left = undo(*it);
        if (left.isEmpty()) {
            end(it->id, eventName(State::Uninstalled));
            removeBackups(it->id);
        }
        // Failures accumulate across runs, and a run with failures stays Committed.
        failures += left;
        log(QStringLiteral("installation %1 (%2) uninstalled").arg(it->id).arg(it->began));
    }
    return failures;
}

void journalProgramStart(const QString& commandLine)
{
    // A program start is recorded only while a journal is active; otherwise nothing happens.
    if (InstallJournal* journal = InstallJournal::active())
        journal->recordProgramStart(commandLine);
}

} // namespace zrv
