#pragma once

#include "net/TransferWait.h"

#include <atomic>

namespace zrv::setup {

// The install run's way out: the page asks, the thread that runs it stops at its next
// stop point.
class RunCancellation
{
public:
    void request() { m_requested = true; }
    bool requested() const { return m_requested; }

private:
    std::atomic<bool> m_requested{false};
};

// Thrown at the run's next stop point once its cancellation was asked for. Not a
// std::exception, so that no guarded step takes it for the step's own failure.
struct RunCancelled
{
};

// For its lifetime, the calling thread's install run stops when its cancellation is
// asked for: before each of its steps (runGuarded throws RunCancelled), and within a
// transfer, which fails as cancelled.
class CancellableRun
{
public:
    explicit CancellableRun(const RunCancellation& cancellation);
    ~CancellableRun();
    CancellableRun(const CancellableRun&) = delete;
    CancellableRun& operator=(const CancellableRun&) = delete;

private:
    const RunCancellation* m_outer;
    ThreadTransferWaitHook m_transfers;
};

// Throws RunCancelled when the calling thread's run was asked to stop.
void stopIfCancelled();

} // namespace zrv::setup
