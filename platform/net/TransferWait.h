#pragma once

#include <functional>

namespace zrv {

// What a thread does while one of its HTTP transfers waits on the network. A program
// with windows sets a hook that lets them repaint; a thread that works for it sets one
// that stops its transfers once its work is cancelled. The hook runs on the transfer's
// thread every few tens of milliseconds until the transfer ends, and answers whether it
// may wait on: false stops the transfer, which fails as cancelled. A transfer started
// from within the hook fails, since the thread's connection is busy.
using TransferWaitHook = std::function<bool()>;

// Process-wide; an empty hook (the default) waits without calling anything.
void setTransferWaitHook(TransferWaitHook hook);

// The calling thread's own hook while it lives, in place of the process-wide one.
class ThreadTransferWaitHook
{
public:
    explicit ThreadTransferWaitHook(TransferWaitHook hook);
    ~ThreadTransferWaitHook();
    ThreadTransferWaitHook(const ThreadTransferWaitHook&) = delete;
    ThreadTransferWaitHook& operator=(const ThreadTransferWaitHook&) = delete;

private:
    TransferWaitHook m_hook;
    const TransferWaitHook* m_outer;
};

namespace detail {
// Calls the thread's hook, else the process's, if any; false when it stops the transfer.
bool runTransferWaitHook();
} // namespace detail

} // namespace zrv
