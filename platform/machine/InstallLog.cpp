/*
 * Appends timestamped lines to a plain-text install log kept in the journal's folder. open refuses
 * a symbolic link in the file's place and turns every failure into std::runtime_error naming the
 * file. write stamps each line with the UTC time of day and flushes it at once, and does nothing
 * until open has succeeded.
 */
#include "machine/InstallLog.h"

#include "machine/InstallJournal.h"

#include <QDateTime>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace zrv {

std::filesystem::path InstallLog::besideJournal(const InstallJournal& journal)
{
    return journal.file().parent_path() / "zorva-setup.log";
}

void InstallLog::open(const std::filesystem::path& file)
{
    m_file.close();
    m_file.setFileName(QString::fromStdString(file.string()));
    // A link in the log's place would carry the lines to wherever it points, also out of
    // the machine.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    // ELOOP is what O_NOFOLLOW gives when the last path component is a link, so that case gets its
    // own reason; errno is saved before the QString calls can change it.
    if (fd < 0) {
        const int error = errno;
        throw std::runtime_error(
            QStringLiteral("cannot open the install log %1: %2")
                .arg(m_file.fileName(),
                     error == ELOOP
                         ? QStringLiteral("it is a symbolic link, which the log "
                                          "does not follow")
                         : QString::fromStdString(std::generic_category().message(error)))
                .toStdString());
    }
    if (!m_file.open(fd, QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw std::runtime_error(QStringLiteral("cannot open the install log %1: %2")
                                     .arg(m_file.fileName(), m_file.errorString())
                                     .toStdString());
    }
}

void InstallLog::write(const QString& line)
{
    if (!m_file.isOpen())
        return;
    m_file.write(
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss.zzz ")).toUtf8() +
        line.toUtf8() + '\n');
    m_file.flush();
}

} // namespace zrv
