// The install run's stop points once it is asked to stop: its steps and its transfers.

#include "install/GuardedStep.h"
#include "install/Installation.h"
#include "install/RunCancellation.h"
#include "net/HttpRequest.h"
#include "support/LocalHttpServer.h"
#include "support/TestMachine.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zrv;
using namespace zrv::setup;
using namespace zrv::test;

namespace {

class RunCancellationTest : public ::testing::Test
{
protected:
    ~RunCancellationTest() override { Installation::instance().reset(); }

    bool step(const QString& name, const std::function<void()>& more = {})
    {
        return runGuarded(name, [this, name, more] {
            ran << name;
            if (more)
                more();
        });
    }

    RunCancellation cancellation;
    QStringList ran;
};

TEST_F(RunCancellationTest, ARunAskedToStopStopsBeforeItsNextStepWithoutAFailedStep)
{
    {
        const CancellableRun run(cancellation);
        EXPECT_TRUE(step(QStringLiteral("first")));
        // Asked during a step: that step ends, and the next, even one within it, does not start.
        EXPECT_THROW(step(QStringLiteral("second"),
                          [this] {
                              cancellation.request();
                              step(QStringLiteral("within"));
                          }),
                     RunCancelled);
        EXPECT_THROW(step(QStringLiteral("third")), RunCancelled);
    }
    // Once the run is over, this thread's steps run again.
    EXPECT_TRUE(step(QStringLiteral("after")));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                QStringLiteral("after")}));
    EXPECT_TRUE(Installation::instance().failures().isEmpty());
    EXPECT_TRUE(Installation::instance().extrasNotDone().isEmpty());
}

TEST_F(RunCancellationTest, ADownloadOfTheRunFailsAsCancelledOnceItIsAskedToStop)
{
    TestMachine machine;
    LocalHttpServer server;
    // The server is asked for the file, the run is asked to stop, and the file never comes.
    server.route(QStringLiteral("/Zrv_SysTray.exe"), [this](const HttpExchange&) {
        cancellation.request();
        HttpReply stalled = HttpReply::text(QByteArray(4096, 'z'), "application/octet-stream");
        stalled.stallAfter = 1;
        return stalled;
    });
    const QTemporaryDir dir;
    const std::filesystem::path target =
        dir.filePath(QStringLiteral("Zrv_SysTray.exe")).toStdString();
    QString failure;
    {
        const CancellableRun run(cancellation);
        EXPECT_FALSE(HttpRequest::downloadToFile(server.url(QStringLiteral("Zrv_SysTray.exe")),
                                                 target, HttpRequest::Completeness::Marked,
                                                 &failure));
    }
    EXPECT_TRUE(failure.endsWith(QStringLiteral("failed: it was cancelled")))
        << failure.toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
