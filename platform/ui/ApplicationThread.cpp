/*
 * Carries calls from other threads to the application's thread and blocks each caller until its
 * call finishes, and lets the application thread refuse them. Each call is a PendingCall shared by
 * the waiting caller and the posted lambda. Its state moves from Queued to Running to Done, or
 * from Queued to Refused, always under g_mutex, and g_changed wakes the waiters at each end.
 * g_queued lists only calls still Queued, so a refusal can find them.
 */
#include "ui/ApplicationThread.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace zrv {
namespace {

struct PendingCall
{
    enum class State { Queued, Running, Done, Refused };
    State state = State::Queued;
    std::exception_ptr failure;
};

std::mutex g_mutex;
std::condition_variable g_changed;
// This is a count, so refusers may nest; calls stay refused until every OtherThreadsRefused has
// ended.
int g_refusals = 0;
std::vector<std::shared_ptr<PendingCall>> g_queued;
std::atomic<int> g_running{0};

} // namespace

bool onApplicationThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

bool callOnApplicationThread(const std::function<void()>& call)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        call();
        return true;
    }
    const auto pending = std::make_shared<PendingCall>();
    {
        std::lock_guard lock(g_mutex);
        if (g_refusals > 0)
            return false;
        g_queued.push_back(pending);
    }
    // call lives on the caller's stack: it is reached only while its caller still waits.
    QMetaObject::invokeMethod(
        application,
        [pending, &call] {
            {
                std::lock_guard lock(g_mutex);
                // A call refused before this point is skipped; its caller has already returned, so
                // call must not be touched.
                if (pending->state != PendingCall::State::Queued)
                    return;
                pending->state = PendingCall::State::Running;
                std::erase(g_queued, pending);
            }
            ++g_running;
            try {
                call();
            } catch (...) {
                // Written outside the lock but before Done is set under it, so the caller reads it
                // only after seeing Done.
                pending->failure = std::current_exception();
            }
            --g_running;
            std::lock_guard lock(g_mutex);
            pending->state = PendingCall::State::Done;
            g_changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(g_mutex);
    g_changed.wait(lock, [&] {
        return pending->state == PendingCall::State::Done ||
               pending->state == PendingCall::State::Refused;
    });
    if (pending->state == PendingCall::State::Refused)
        return false;
    lock.unlock();
    if (pending->failure)
        std::rethrow_exception(pending->failure);
    return true;
}

bool runningCallOfOtherThread()
{
    return g_running > 0;
}

OtherThreadsRefused::OtherThreadsRefused()
{
    std::lock_guard lock(g_mutex);
    ++g_refusals;
    for (const auto& pending : g_queued)
        pending->state = PendingCall::State::Refused;
    g_queued.clear();
    g_changed.notify_all();
}

OtherThreadsRefused::~OtherThreadsRefused()
{
    std::lock_guard lock(g_mutex);
    --g_refusals;
}

} // namespace zrv
