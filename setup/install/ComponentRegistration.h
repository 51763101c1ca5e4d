#pragma once

#include <QList>
#include <QString>

namespace zrv::setup {

// Starts the registration tool on a component library, "regsvr32 /s" + blanks + the
// quoted Windows path, minimized with focus, and does not wait. The language page
// writes two blanks after "/s", the install sequence one. Returns the tool's process
// id, 0 when it could not be started (the caller goes on either way).
qint64 registerComponent(const QString& path, int blanks = 1);

// "regsvr32 /s /u" + a blank + the quoted path, started the same way.
qint64 unregisterComponent(const QString& path);

// Waits until every one of the started registrations has ended, at most timeoutMs in
// all; true when they all did. Ids of 0 count as ended.
bool waitForRegistration(const QList<qint64>& pids, int timeoutMs);

// The registrations and unregistrations of this machine that are running now, by
// process id, whoever started them.
QList<qint64> runningRegistrations();

} // namespace zrv::setup
