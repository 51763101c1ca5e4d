/*
 * Runs an install function on its own QThread. The cancellation and the result live in a Shared
 * block that the thread's lambda also owns, so it outlives this object. The constructor wires the
 * downloads callback to a signal and the thread's end to finished(). start() begins the run,
 * cancel() only sets the request, and stop() cancels and then waits.
 */
#include "pages/InstallThread.h"

#include "ui/ApplicationThread.h"

#include <QPointer>
#include <QThread>
#include <exception>

namespace zrv::setup {

// What the run's thread shares with this object, which may go before the thread ends.
struct InstallThread::Shared
{
    RunCancellation cancellation;
    InstallRunResult result;
};

InstallThread::InstallThread(Run run, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    // The QPointer drops the signal if this object is gone by the time the application thread runs
    // the call.
    m_shared->cancellation.onDownloads([self = QPointer<InstallThread>(this)] {
        callOnApplicationThread([self] {
            if (self)
                emit self->downloadsStarting();
        });
    });
    m_thread = QThread::create([shared = m_shared, run = std::move(run)] {
        try {
            shared->result = run(shared->cancellation);
        } catch (const std::exception& error) {
            // An exception still yields a Done result, carrying its message.
            shared->result = {InstallRunResult::End::Done, {QString::fromUtf8(error.what())}};
        }
    });
    m_thread->setObjectName(QStringLiteral("install run"));
    connect(m_thread, &QThread::finished, this, [this] {
        // The thread has fully returned before isFinished turns true.
        m_thread->wait();
        m_finished = true;
        emit finished();
    });
}

InstallThread::~InstallThread()
{
    stop();
    // A thread still running waits for a call this thread is making: it goes when it ends.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    if (!m_thread->isRunning())
        delete m_thread;
}

void InstallThread::start()
{
    m_thread->start();
}

void InstallThread::cancel()
{
    m_shared->cancellation.request();
}

bool InstallThread::cancelled() const
{
    return m_shared->cancellation.requested();
}

const InstallRunResult& InstallThread::result() const
{
    return m_shared->result;
}

void InstallThread::stop()
{
    if (!m_thread->isRunning())
        return;
    cancel();
    // Waiting here would leave both threads waiting for each other.
    if (runningCallOfOtherThread())
        return;
    // Held only for the duration of the wait.
    const OtherThreadsRefused refused;
    m_thread->wait();
}

} // namespace zrv::setup
