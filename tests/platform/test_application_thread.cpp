/*
 * Checks that callOnApplicationThread, called from another thread, runs its function on the
 * application's thread, returns whether it ran, and rethrows the function's exception in the
 * caller. On the application's thread it is a plain call. While an OtherThreadsRefused lives, a
 * waiting or later call returns false without running, and calls run again once it ends.
 */
#include "support/OtherThread.h"
#include "support/TestApplication.h"
#include "support/WaitFor.h"
#include "ui/ApplicationThread.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace zrv;

namespace {

TEST(ApplicationThread, AnotherThreadsCallRunsThereAndItsExceptionComesBack)
{
    test::application();
    QThread* const applicationThread = QThread::currentThread();
    QThread* ranOn = nullptr;
    bool runningSeen = false;
    bool ran = false;
    // Starts true so the check below fails if the other thread never writes it.
    bool onApplicationThreadThere = true;
    std::string failure;
    ASSERT_TRUE(test::runOnOtherThread([&] {
        onApplicationThreadThere = onApplicationThread();
        ran = callOnApplicationThread([&] {
            ranOn = QThread::currentThread();
            runningSeen = runningCallOfOtherThread();
        });
        try {
            callOnApplicationThread([] { throw std::runtime_error("refused by the window"); });
        } catch (const std::runtime_error& error) {
            failure = error.what();
        }
    }));
    EXPECT_FALSE(onApplicationThreadThere);
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, applicationThread);
    EXPECT_TRUE(runningSeen);
    // Back on the application's thread no other thread's call is running, so the flag reads false.
    EXPECT_FALSE(runningCallOfOtherThread());
    EXPECT_EQ(failure, "refused by the window");

    // On the application's thread the call is a plain call.
    bool direct = false;
    EXPECT_TRUE(callOnApplicationThread([&] { direct = !runningCallOfOtherThread(); }));
    EXPECT_TRUE(direct && onApplicationThread());
}

TEST(ApplicationThread, ARefusalReleasesTheWaitingCallsWhichThenNeverRun)
{
    test::application();
    std::atomic<bool> calling{false};
    // -1 means no answer yet; the caller stores 1 for true and 0 for false.
    std::atomic<int> answered{-1};
    bool ran = false;
    std::unique_ptr<QThread> caller(QThread::create([&] {
        // Set just before the call, so the main thread refuses only once the caller has reached
        // it.
        calling = true;
        answered = callOnApplicationThread([&] { ran = true; }) ? 1 : 0;
    }));
    {
        // The event loop does not turn here: the call waits, or finds the refusal made.
        caller->start();
        ASSERT_TRUE(test::waitFor([&] { return calling.load(); }));
        const OtherThreadsRefused refused;
        // The caller returning within ten seconds shows the refusal released it, though this
        // thread never turned its event loop.
        ASSERT_TRUE(caller->wait(10000));
        EXPECT_EQ(answered, 0);
        bool later = false;
        ASSERT_TRUE(test::runOnOtherThread([&] { later = callOnApplicationThread([] {}); }));
        EXPECT_FALSE(later);
    }
    // A call left queued would run here, so ran staying false shows the refused call was dropped.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ran);

    // Once the refusal ends, calls run again.
    bool again = false;
    ASSERT_TRUE(
        test::runOnOtherThread([&] { again = callOnApplicationThread([&] { ran = true; }); }));
    EXPECT_TRUE(again && ran);
}

} // namespace
