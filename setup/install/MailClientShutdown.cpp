#include "install/MailClientShutdown.h"

#include "machine/Debug.h"
#include "process/MachineProcesses.h"

#include <optional>

namespace zrv::setup {
namespace {

const QString OfficeOutlook = QStringLiteral("OUTLOOK.EXE");
const QString OutlookExpress = QStringLiteral("MSIMN.EXE");

bool nameHolds(const ProcessEntry& process, const QString& upperText)
{
    return process.exeName.toUpper().contains(upperText);
}

std::optional<ProcessEntry> firstOutlook()
{
    // The whole list: a machine may run any number of processes.
    for (const ProcessEntry& process : machineProcessSnapshot()) {
        if (nameHolds(process, OfficeOutlook))
            return process;
    }
    return std::nullopt;
}

// killProcessByName, waiting up to waitMs for the process to be gone.
void endFirstNamed(const QString& name, int waitMs)
{
    if (name.isEmpty())
        return;
    const QString upperName = name.toUpper();
    for (const ProcessEntry& process : machineProcessSnapshot()) {
        if (nameHolds(process, upperName)) {
            terminateMachineProcess(process.pid, waitMs);
            return;
        }
    }
}

// killFirstOutlook, waiting up to waitMs for the process to be gone.
bool endFirstOutlook(int waitMs)
{
    const std::optional<ProcessEntry> outlook = firstOutlook();
    if (!outlook)
        return false;
    // By name, as a new snapshot lists it: the first Outlook then is the one ended.
    endFirstNamed(outlook->exeName, waitMs);
    return true;
}

} // namespace

bool isMailClientRunning()
{
    for (const ProcessEntry& process : machineProcessSnapshot()) {
        if (nameHolds(process, OfficeOutlook) || nameHolds(process, OutlookExpress))
            return true;
    }
    return false;
}

bool killFirstOutlook()
{
    return endFirstOutlook(0);
}

void killAllOutlook()
{
    // Each round waits for its process to be gone, so that the next snapshot does not
    // list it again; an Outlook that survives (or is started again as fast as it ends)
    // would otherwise keep the loop going for ever.
    for (int round = 0; round < KillAllOutlookRounds; ++round) {
        if (!endFirstOutlook(OutlookEndWaitMs))
            return;
    }
    if (const std::optional<ProcessEntry> outlook = firstOutlook())
        trace(
            QStringLiteral("Outlook (process %1) still runs after %2 rounds of ending it; given up")
                .arg(outlook->pid)
                .arg(KillAllOutlookRounds));
}

void killProcessByName(const QString& name)
{
    endFirstNamed(name, 0);
}

bool killProcess(qint64 pid, qint64 windowHandle)
{
    // The window system here offers no way from a window to the process that owns it,
    // so a window handle names no known process.
    if (windowHandle != 0) {
        trace(QStringLiteral("window %1: no owning process is known; nothing ended")
                  .arg(windowHandle));
        return false;
    }
    return terminateMachineProcess(pid);
}

} // namespace zrv::setup
