#include "pages/NetworkWait.h"

#include "net/TransferWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace zrv::setup {
namespace {

bool g_waiting = false;

} // namespace

void keepWindowsAliveDuringTransfers()
{
    setTransferWaitHook([] {
        // The program's thread only: another thread's transfer has no windows to keep.
        const QCoreApplication* application = QCoreApplication::instance();
        if (!application || QThread::currentThread() != application->thread() || g_waiting)
            return true;
        g_waiting = true;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        g_waiting = false;
        return true;
    });
}

bool waitingOnNetwork()
{
    return g_waiting;
}

} // namespace zrv::setup
