/*
 * Keeps one mutex-guarded process hook and a per-thread chain of hooks; runTransferWaitHook
 * prefers the thread's innermost hook, even an empty one, and an absent or empty hook lets the
 * wait go on.
 */
#include "net/TransferWait.h"

#include <memory>
#include <mutex>

namespace zrv {
namespace {

std::mutex g_hookMutex;
std::shared_ptr<const TransferWaitHook> g_hook;
thread_local const TransferWaitHook* t_threadHook = nullptr;

} // namespace

void setTransferWaitHook(TransferWaitHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_hook = hook ? std::make_shared<const TransferWaitHook>(std::move(hook)) : nullptr;
}

ThreadTransferWaitHook::ThreadTransferWaitHook(TransferWaitHook hook)
    : m_hook(std::move(hook)), m_outer(t_threadHook)
{
    t_threadHook = &m_hook;
}

ThreadTransferWaitHook::~ThreadTransferWaitHook()
{
    t_threadHook = m_outer;
}

bool detail::runTransferWaitHook()
{
    if (t_threadHook)
        return !*t_threadHook || (*t_threadHook)();
    std::shared_ptr<const TransferWaitHook> hook;
    {
        std::lock_guard lock(g_hookMutex);
        // The copy keeps this hook alive while it runs outside the lock, even if another thread
        // replaces it meanwhile.
        hook = g_hook;
    }
    return !hook || (*hook)();
}

} // namespace zrv
