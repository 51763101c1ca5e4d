#pragma once

#include "install/InstallRun.h"

#include <QObject>
#include <functional>
#include <memory>

class QThread;

namespace zrv::setup {

// The install run on a thread of its own, so that its page keeps painting and takes
// Cancel. What the run does to windows is done on the application's thread
// (callOnApplicationThread); finished() comes on this object's thread once it has ended.
class InstallThread : public QObject
{
    Q_OBJECT

public:
    using Run = std::function<InstallRunResult(const RunCancellation&)>;

    explicit InstallThread(Run run, QObject* parent = nullptr);
    // Stops the run first (stop()).
    ~InstallThread() override;

    void start();
    // Asks the run to stop at its next step or transfer; finished() follows.
    void cancel();
    bool cancelled() const;
    // finished() has come: result() is the run's.
    bool isFinished() const { return m_finished; }
    const InstallRunResult& result() const;

    // Asks the run to stop and waits for its end, refusing its calls meanwhile: for a
    // page that goes while its run works. While this thread runs one of the run's calls,
    // the run waits for that call; it then stops on its own once the call has returned.
    void stop();

signals:
    void finished();
    // The run starts fetching the release's files and waits until the receivers have
    // run, on this object's thread: a Cancel clicked there is heard before the first.
    void downloadsStarting();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QThread* m_thread;
    bool m_finished = false;
};

} // namespace zrv::setup
