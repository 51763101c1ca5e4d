#pragma once

#include "support/ProgramRun.h"
#include "support/WaitFor.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace zrv::test {

// The real zrv-service program on a free port, in a data folder of its own.
class ServiceProcess
{
public:
    explicit ServiceProcess(QStringList extraArguments = {}, QString dataDir = {})
    {
        m_dataDir = dataDir.isEmpty() ? m_temp.path() + QStringLiteral("/data") : dataDir;
        // The request log goes to a file: a pipe nobody reads would fill and stall the service.
        m_process.setStandardErrorFile(errorFile());
        QElapsedTimer clock;
        clock.start();
        m_process.start(program(),
                        QStringList{"--port", "0", "--data", m_dataDir} + extraArguments);
        if (!m_process.waitForStarted(5000))
            return;
        QByteArray line;
        while (!line.contains('\n') && m_process.state() == QProcess::Running &&
               clock.elapsed() < 10000) {
            m_process.waitForReadyRead(100);
            line += m_process.readAllStandardOutput();
        }
        m_firstLine = line.left(line.indexOf('\n'));
        if (m_firstLine.startsWith("listening on 127.0.0.1:"))
            m_port = m_firstLine.mid(23).toUShort();
    }
    ~ServiceProcess() { stop(); }

    static QString program() { return builtProgram("zrv-service"); }

    bool running() const { return m_port != 0 && m_process.state() == QProcess::Running; }
    quint16 port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }
    QByteArray firstLine() const { return m_firstLine; }
    QString dataDir() const { return m_dataDir; }
    // "http://" + host + ":" + port
    QString url(const QString& host) const
    {
        return QStringLiteral("http://%1:%2").arg(host).arg(m_port);
    }

    // Sends SIGTERM and returns the exit code, or -1 when the program did not stop.
    int stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QByteArray errorOutput() const
    {
        QFile file(errorFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Waits until the log (standard error) holds `text`; false when it never came.
    bool waitForLog(const QByteArray& text, int timeoutMs = 30000) const
    {
        waitFor(
            [&] { return errorOutput().contains(text) || m_process.state() != QProcess::Running; },
            timeoutMs);
        return errorOutput().contains(text);
    }

private:
    QString errorFile() const { return m_temp.path() + QStringLiteral("/service.log"); }

    QTemporaryDir m_temp;
    QString m_dataDir;
    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_firstLine;
};

// curl with a time limit, silent, failing on nothing (the tests read the status).
inline ProgramResult curl(const QStringList& arguments)
{
    return run(QStringLiteral("curl"), QStringList{"-s", "--max-time", "20"} + arguments);
}

// The status code of a request, written by curl's -w.
inline int status(const QStringList& arguments)
{
    return curl(QStringList{"-o", "/dev/null", "-w", "%{http_code}"} + arguments).out.toInt();
}

} // namespace zrv::test
