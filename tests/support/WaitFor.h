#pragma once

#include <QDeadlineTimer>
#include <QThread>

namespace zrv::test {

// Waits until condition holds, looking every few milliseconds; false when it still does
// not after timeoutMs, the only clock a test needs.
template <typename Condition> bool waitFor(Condition condition, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace zrv::test
