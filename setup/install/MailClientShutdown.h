#pragma once

#include <QString>

namespace zrv::setup {

// Running mail clients, found by the executable names of this machine's processes
// (upper-cased, a substring test), and Office Outlook ended by force. Processes of
// other machines are neither seen nor ended.

// Rounds of killAllOutlook before it gives up on an Outlook that keeps being listed.
constexpr int KillAllOutlookRounds = 20;
// How long a round waits for the process it ended to be gone.
constexpr int OutlookEndWaitMs = 3000;

// True when an Office Outlook ("OUTLOOK.EXE") or Outlook Express ("MSIMN.EXE")
// process runs.
bool isMailClientRunning();

// True when an Office Outlook process was found and its termination attempted.
bool killFirstOutlook();

// Ends Office Outlook processes one a round until none is listed; after
// KillAllOutlookRounds rounds it stops and says so on the debug channel.
void killAllOutlook();

// Ends the first process whose name holds the text (letter case ignored); an empty
// text names no process.
void killProcessByName(const QString& name);

// Ends the process; true when it was terminated. A process of another machine, and a
// process given by a non-zero window handle, are not ended.
bool killProcess(qint64 pid, qint64 windowHandle);

} // namespace zrv::setup
