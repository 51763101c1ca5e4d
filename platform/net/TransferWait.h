#pragma once

#include <functional>

namespace zrv {

// What a thread does while one of its HTTP transfers waits on the network. A program
// with windows sets a hook that lets them repaint; the hook runs on the transfer's
// thread every few tens of milliseconds until the transfer ends. A transfer started
// from within the hook fails, since the thread's connection is busy.
using TransferWaitHook = std::function<void()>;

// Process-wide; an empty hook (the default) waits without calling anything.
void setTransferWaitHook(TransferWaitHook hook);

namespace detail {
// Calls the hook, if any; for the transfer loop.
void runTransferWaitHook();
} // namespace detail

} // namespace zrv
