#pragma once

#include "net/TransferWait.h"

#include <atomic>
#include <functional>

namespace zrv::setup {

// The install run's way out: the page asks, the thread that runs it stops at its next
// stop point.
class RunCancellation
{
public:
    void request() { m_requested = true; }
    bool requested() const { return m_requested; }

    // Runs on the run's thread as it starts fetching the release's files, before the
    // first, and the run waits for it: whoever drives the page clicks there what a
    // person would click during the downloads, however fast they go. Set before the run.
    void onDownloads(std::function<void()> hook) { m_onDownloads = std::move(hook); }
    void downloadsStart() const
    {
        if (m_onDownloads)
            m_onDownloads();
    }

private:
    std::atomic<bool> m_requested{false};
    std::function<void()> m_onDownloads;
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

// The calling thread's run starts fetching the release's files: its cancellation's
// hook runs first, then the run stops here if it was asked to.
void startDownloads();

} // namespace zrv::setup
