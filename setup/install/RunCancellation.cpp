/*
 * Keeps a per-thread pointer to the active cancellation. Each CancellableRun saves the outer
 * pointer, so a nested run puts it back when it ends.
 */
#include "install/RunCancellation.h"

namespace zrv::setup {
namespace {

thread_local const RunCancellation* t_cancellation = nullptr;

} // namespace

CancellableRun::CancellableRun(const RunCancellation& cancellation)
    : m_outer(t_cancellation), m_transfers([&cancellation] { return !cancellation.requested(); })
{
    t_cancellation = &cancellation;
}

CancellableRun::~CancellableRun()
{
    t_cancellation = m_outer;
}

void stopIfCancelled()
{
    // With no run on this thread, nothing is thrown.
    if (t_cancellation && t_cancellation->requested())
        throw RunCancelled{};
}

void startDownloads()
{
    if (t_cancellation)
        t_cancellation->downloadsStart();
    stopIfCancelled();
}

} // namespace zrv::setup
