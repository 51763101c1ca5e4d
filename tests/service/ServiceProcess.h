#pragma once

#include "machine/Machine.h"
#include "net/TrustedRoots.h"
#include "support/ProgramRun.h"
#include "support/WaitFor.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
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
    // A service given `authority` starts with that service's test authority, so that a
    // machine that trusts the one trusts the other.
    explicit ServiceProcess(QStringList extraArguments = {}, QString dataDir = {},
                            const ServiceProcess* authority = nullptr)
    {
        m_dataDir = dataDir.isEmpty() ? m_temp.path() + QStringLiteral("/data") : dataDir;
        if (authority) {
            QDir().mkpath(m_dataDir);
            for (const char* name : {"ca.pem", "ca-key.pem"})
                EXPECT_TRUE(QFile::copy(authority->dataDir() + u'/' + QLatin1String(name),
                                        m_dataDir + u'/' + QLatin1String(name)))
                    << name;
        }
        // The request log goes to a file: a pipe nobody reads would fill and stall the service.
        m_process.setStandardErrorFile(errorFile());
        QElapsedTimer clock;
        clock.start();
        m_process.start(program(),
                        QStringList{"--port", "0", "--data", m_dataDir} + extraArguments);
        if (!m_process.waitForStarted(5000))
            return;
        // The programs' port, then the other scheme's.
        QByteArray lines;
        while (lines.count('\n') < 2 && m_process.state() == QProcess::Running &&
               clock.elapsed() < 10000) {
            m_process.waitForReadyRead(100);
            lines += m_process.readAllStandardOutput();
        }
        m_firstLine = lines.left(lines.indexOf('\n'));
        m_secondLine = lines.split('\n').value(1);
        if (!m_firstLine.startsWith("listening on 127.0.0.1:"))
            return;
        m_port = m_firstLine.mid(23).toUShort();
        const qsizetype colon = m_secondLine.lastIndexOf(':');
        m_otherPort = colon < 0 ? 0 : m_secondLine.mid(colon + 1).toUShort();
        QSettings effective(m_dataDir + QStringLiteral("/effective-profile.ini"),
                            QSettings::IniFormat);
        m_scheme = effective.value(QStringLiteral("service/scheme")).toString();
    }
    ~ServiceProcess() { stop(); }

    static QString program() { return builtProgram("zrv-service"); }

    bool running() const { return m_port != 0 && m_process.state() == QProcess::Running; }
    quint16 port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }
    QByteArray firstLine() const { return m_firstLine; }
    QByteArray secondLine() const { return m_secondLine; }
    QString dataDir() const { return m_dataDir; }
    // The programs' scheme ("https" or "http"), as the effective profile says.
    QString scheme() const { return m_scheme; }
    // The port of the other scheme.
    quint16 otherPort() const { return m_otherPort; }
    // The test authority that issued the service's certificate.
    QString caFile() const { return m_dataDir + QStringLiteral("/ca.pem"); }
    // The programs' scheme + "://" + host + ":" + port
    QString url(const QString& host) const
    {
        return QStringLiteral("%1://%2:%3").arg(m_scheme, host).arg(m_port);
    }
    // The same with the other scheme and its port.
    QString otherUrl(const QString& host) const
    {
        return QStringLiteral("%1://%2:%3")
            .arg(m_scheme == QLatin1String("https") ? "http" : "https", host)
            .arg(m_otherPort);
    }
    // Makes the machine trust the service's authority, as its user would.
    void trustOn(Machine& machine) const
    {
        QFile authority(caFile());
        EXPECT_TRUE(authority.open(QIODevice::ReadOnly)) << caFile().toStdString();
        TrustedRoots::add(machine, authority.readAll());
    }
    // curl and the status of a request, as below, trusting the service's authority.
    ProgramResult curl(const QStringList& arguments) const;
    int status(const QStringList& arguments) const;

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
    quint16 m_otherPort = 0;
    QString m_scheme;
    QByteArray m_firstLine;
    QByteArray m_secondLine;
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

inline ProgramResult ServiceProcess::curl(const QStringList& arguments) const
{
    return test::curl(QStringList{"--cacert", caFile()} + arguments);
}

inline int ServiceProcess::status(const QStringList& arguments) const
{
    return test::status(QStringList{"--cacert", caFile()} + arguments);
}

} // namespace zrv::test
