#pragma once

#include <functional>

namespace zrv {

// The application's thread owns the windows. Another thread of the program that works
// with them (a progress bar it was handed, a message box it asks, a page it adapts) has
// that work done there, as the platform carries a call into a window's apartment over
// to the window's thread.

// True on the application's thread, and in a process without an application.
bool onApplicationThread();

// Runs call on the application's thread and returns once it has run; on that thread,
// or without an application, it simply calls. An exception of the call comes back to
// the caller. False, and call never runs, while the application thread refuses calls
// (OtherThreadsRefused), even when it refuses only after the call was made.
bool callOnApplicationThread(const std::function<void()>& call);

// True while the application's thread runs a call of another thread, which waits for
// it: the application thread must not wait for that thread now.
bool runningCallOfOtherThread();

// Made on the application's thread: while it lives, calls of other threads are
// refused, those already waiting included, so that the application thread can wait
// for another thread to end without each waiting for the other. A call that is running
// (runningCallOfOtherThread) runs to its end.
class OtherThreadsRefused
{
public:
    OtherThreadsRefused();
    ~OtherThreadsRefused();
    OtherThreadsRefused(const OtherThreadsRefused&) = delete;
    OtherThreadsRefused& operator=(const OtherThreadsRefused&) = delete;
};

} // namespace zrv
