/*
 * Keeps the user's HOME in a process-wide KeptHome, guarded by homeMutex, the first time
 * pointHomeAt redirects this process's HOME. userHomePath, withUserHome and runWithUserHome then
 * hand back the user's value: as a path, in a given environment, or in this process's environment
 * for the length of one call. Until pointHomeAt has been called, all three pass through what the
 * process has.
 */
#include "process/UserHome.h"

#include <QDir>
#include <QFile>
#include <mutex>
#include <optional>

namespace zrv {
namespace {

const char* const Home = "HOME";

struct KeptHome
{
    bool pointed = false;
    // nullopt and an empty value differ: restoring nullopt unsets HOME, while an empty array sets
    // it to empty.
    std::optional<QByteArray> variable; // unset when the user had none
    QString path;
};

std::mutex homeMutex;

KeptHome& kept()
{
    static KeptHome home;
    return home;
}

void setHome(const std::optional<QByteArray>& value)
{
    if (value)
        qputenv(Home, *value);
    else
        qunsetenv(Home);
}

} // namespace

void pointHomeAt(const QString& folder)
{
    std::lock_guard lock(homeMutex);
    KeptHome& home = kept();
    // Only the first call records the user's values; later calls repoint HOME without overwriting
    // them.
    if (!home.pointed) {
        if (qEnvironmentVariableIsSet(Home))
            home.variable = qgetenv(Home);
        // Read while HOME is still the user's, so it is the path QDir gave before any redirection.
        home.path = QDir::homePath();
        home.pointed = true;
    }
    qputenv(Home, QFile::encodeName(folder));
}

QString userHomePath()
{
    std::lock_guard lock(homeMutex);
    return kept().pointed ? kept().path : QDir::homePath();
}

QProcessEnvironment withUserHome(QProcessEnvironment environment)
{
    std::lock_guard lock(homeMutex);
    const KeptHome& home = kept();
    if (!home.pointed)
        return environment;
    if (home.variable)
        environment.insert(QString::fromLatin1(Home), QFile::decodeName(*home.variable));
    else
        environment.remove(QString::fromLatin1(Home));
    return environment;
}

void runWithUserHome(const std::function<void()>& start)
{
    KeptHome home;
    {
        std::lock_guard lock(homeMutex);
        // A copy is taken under the lock so that start runs without holding the mutex.
        home = kept();
    }
    if (!home.pointed) {
        start();
        return;
    }
    // Whatever HOME holds at this moment is what is put back after start returns.
    const QByteArray pointed = qgetenv(Home);
    setHome(home.variable);
    start();
    qputenv(Home, pointed);
}

} // namespace zrv
