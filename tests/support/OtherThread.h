#pragma once

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

namespace zrv::test {

// Runs work on a thread of its own while this thread's event loop turns, so that the
// work's calls into this thread are served; returns when the work has ended, false when
// it has not after timeoutMs (the thread is then waited for all the same).
inline bool runOnOtherThread(const std::function<void()>& work, int timeoutMs = 30000)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    const bool ended = thread->isFinished();
    thread->wait();
    return ended;
}

} // namespace zrv::test
