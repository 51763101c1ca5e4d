#include "net/TransferWait.h"

#include <memory>
#include <mutex>

namespace zrv {
namespace {

std::mutex g_hookMutex;
std::shared_ptr<const TransferWaitHook> g_hook;

} // namespace

void setTransferWaitHook(TransferWaitHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_hook = hook ? std::make_shared<const TransferWaitHook>(std::move(hook)) : nullptr;
}

void detail::runTransferWaitHook()
{
    std::shared_ptr<const TransferWaitHook> hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook)
        (*hook)();
}

} // namespace zrv
