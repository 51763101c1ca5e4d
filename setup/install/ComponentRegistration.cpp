/*
 * Starts the regsvr32 tool to register or unregister component libraries without waiting for it.
 * Callers can then wait on the started processes under one shared deadline, or list every regsvr32
 * process running on the machine. A start that throws gives process id 0 instead of an exception.
 */
#include "install/ComponentRegistration.h"

#include "process/MachineProcesses.h"
#include "process/Processes.h"

#include <QDeadlineTimer>
#include <exception>

namespace zrv::setup {
namespace {

qint64 startRegistration(const QString& options, const QString& path)
{
    try {
        // The options come right before the opening quote and carry their own trailing blanks; for
        // example, blanks 2 gives regsvr32 /s followed by two blanks, then the quoted path.
        return startProgram(QStringLiteral("regsvr32 %1\"%2\"").arg(options, path),
                            WindowStyle::MinimizedFocus);
    } catch (const std::exception&) { // no tool, no machine: the step is skipped
        return 0;
    }
}

} // namespace

qint64 registerComponent(const QString& path, int blanks)
{
    return startRegistration(QStringLiteral("/s") + QString(blanks, u' '), path);
}

qint64 unregisterComponent(const QString& path)
{
    return startRegistration(QStringLiteral("/s /u "), path);
}

bool waitForRegistration(const QList<qint64>& pids, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    bool ended = true;
    for (const qint64 pid : pids)
        ended = waitForProcessEnd(pid, static_cast<int>(deadline.remainingTime())) && ended;
    return ended;
}

QList<qint64> runningRegistrations()
{
    QList<qint64> running;
    for (const ProcessEntry& process : machineProcessSnapshot()) {
        // The match is on the start of the executable name, ignoring case, so regsvr32.exe and
        // REGSVR32.EXE both count.
        if (process.exeName.startsWith(QLatin1String("regsvr32"), Qt::CaseInsensitive))
            running.append(process.pid);
    }
    return running;
}

} // namespace zrv::setup
