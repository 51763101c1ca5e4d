/*
 * Lets only one process per machine run a given program. It takes a non-blocking exclusive flock
 * on a lock file under the machine's root and never closes that file's descriptor.
 */
#include "machine/InstanceLock.h"

#include "machine/Machine.h"

#include <QFile>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace zrv {
namespace {

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(QChar(u'\0'));
}

} // namespace

bool acquireInstanceLock(const QString& program)
{
    if (!isPlainName(program))
        throw std::invalid_argument("an instance lock needs a plain program name, not \"" +
                                    program.toStdString() + "\"");
    const std::filesystem::path file =
        Machine::current().root() /
        QFile::encodeName(QStringLiteral(".lock-") + program).toStdString();
    static std::mutex mutex;
    // flock locks belong to an open file description, so opening and locking the file a second
    // time in this process would conflict with its own lock; remembering held files lets a
    // repeated call return true.
    static QSet<QString> held; // lock files whose descriptors stay open for good
    const std::lock_guard lock(mutex);
    const QString key = QFile::decodeName(file.c_str());
    if (held.contains(key))
        return true;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(),
                                "cannot open the instance lock " + file.string());
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        // EWOULDBLOCK means another process holds the lock, the one failure that is an answer and
        // not an error.
        if (error == EWOULDBLOCK)
            return false;
        throw std::system_error(error, std::generic_category(),
                                "cannot lock the instance lock " + file.string());
    }
    held.insert(key);
    return true;
}

} // namespace zrv
