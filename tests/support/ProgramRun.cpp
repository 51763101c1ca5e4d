/*
 * Starts child processes and collects their exit code, standard output and standard error. Every
 * public entry goes through runIn. run uses the inherited environment. runBuilt resolves the built
 * program's path and allows 60 seconds. runOnMachine puts --machine and the test machine's root in
 * front of the arguments and uses the bare environment. Failures to start or to finish are
 * reported to GoogleTest as non-fatal failures. The caller still gets a result, with exitCode left
 * at -1.
 */
#include "ProgramRun.h"

#include "TestMachine.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace zrv::test {
namespace {

// Joined with single spaces only for failure messages; arguments containing spaces are not quoted.
QString commandLine(const QString& program, const QStringList& arguments)
{
    return (QStringList{program} + arguments).join(QLatin1Char(' '));
}

ProgramResult runIn(const QProcessEnvironment& environment, const QString& program,
                    const QStringList& arguments, const QByteArray& input, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramResult result;
    if (!process.waitForStarted(timeoutMs)) {
        ADD_FAILURE() << "did not start: " << commandLine(program, arguments).toStdString();
        return result;
    }
    // Closing the write channel after the input gives the child end of file, so a program that
    // reads stdin to its end does not wait forever.
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        ADD_FAILURE() << "did not end within " << timeoutMs
                      << " ms: " << commandLine(program, arguments).toStdString();
        // Killed and then reaped, so no child outlives the test; the result keeps exitCode -1 and
        // empty output.
        process.kill();
        process.waitForFinished();
        return result;
    }
    // After a crash the exit code means nothing, so it is reported as -1, the same as a program
    // that never started.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QProcessEnvironment environmentOf(Environment kind)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (kind == Environment::Bare) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ZRV_MACHINE"})
            environment.remove(QString::fromLatin1(name));
    }
    return environment;
}

} // namespace

ProgramResult run(const QString& program, const QStringList& arguments, const QByteArray& input,
                  int timeoutMs)
{
    return runIn(environmentOf(Environment::Inherited), program, arguments, input, timeoutMs);
}

ProgramResult runBuilt(const char* name, const QStringList& arguments, Environment environment)
{
    return runIn(environmentOf(environment), builtProgram(name), arguments, {}, 60000);
}

ProgramResult runOnMachine(const char* tool, const TestMachine& machine,
                           const QStringList& arguments)
{
    const QString root = QString::fromStdString(machine.root().string());
    return runBuilt(tool, QStringList{QStringLiteral("--machine"), root} + arguments,
                    Environment::Bare);
}

QString builtProgram(const char* name)
{
    return QString::fromStdString((TestMachine::binaryDir() / name).string());
}

} // namespace zrv::test
