#pragma once

#include "support/ProgramRun.h"

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <gtest/gtest.h>

namespace zrv::test {

// Another process of the machine at root, holding a program's instance lock (arguments:
// the lock's name, then --spawn to start a child that outlives it) until it is killed.
class LockHolder
{
public:
    LockHolder(const std::filesystem::path& root, const QStringList& arguments)
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZRV_MACHINE"), QString::fromStdString(root.string()));
        m_process.setProcessEnvironment(environment);
        m_process.start(builtProgram("zrv_test_lock_holder"), arguments);
        EXPECT_TRUE(m_process.waitForStarted(30000));
    }
    ~LockHolder() { kill(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Its next line of output: "held" or "busy", then "child PID".
    QString line()
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    void kill()
    {
        m_process.kill(); // SIGKILL: the process ends without a word
        m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
};

} // namespace zrv::test
