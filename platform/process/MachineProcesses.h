#pragma once

#include "process/Processes.h"

#include <filesystem>

namespace zrv {

// The processes of one machine: those started with ZRV_MACHINE naming its root, so
// that two machines side by side never find or end each other's programs.

// Whether the process was started with ZRV_MACHINE naming root (compared as canonical
// paths). A process whose environment this one may not read belongs to no machine of
// ours.
bool belongsToMachine(qint64 pid, const std::filesystem::path& root);

// The running processes of the process's machine, as processSnapshot lists them.
QList<ProcessEntry> machineProcessSnapshot();

// Ends a process of the process's machine at once and, when waitMs is given, waits up
// to that long for it to end. False for a process of any other machine and for one
// that is gone; true when the signal was delivered.
bool terminateMachineProcess(qint64 pid, int waitMs = 0);

// Ends every process of the process's machine whose file (as started) lies in folder or
// below it, this process aside, waiting up to waitMs for each; those that were ended.
QList<ProcessEntry> terminateMachineProcessesIn(const std::filesystem::path& folder, int waitMs);

} // namespace zrv
