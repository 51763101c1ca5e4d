#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zrv::test {

// How a program ended and what it wrote.
struct ProgramResult
{
    int exitCode = -1; // -1: it did not start, crashed, or did not end in time
    QByteArray out;
    QByteArray err;

    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

// Runs a program to its end, its standard input being input and then end of file. A
// program that does not start, or does not end within timeoutMs (it is then killed),
// fails the test.
ProgramResult run(const QString& program, const QStringList& arguments,
                  const QByteArray& input = {}, int timeoutMs = 60000);

// What a program built here sees of the test's environment.
enum class Environment {
    Inherited, // the test's, with its machine in ZRV_MACHINE
    Bare,      // no display and no ZRV_MACHINE: the program names its machine by --machine
};

// Runs a program built by this project, as run() does.
ProgramResult runBuilt(const char* name, const QStringList& arguments,
                       Environment environment = Environment::Inherited);

class TestMachine;

// Runs a tool built by this project on a test's machine, named by --machine, in the
// bare environment.
ProgramResult runOnMachine(const char* tool, const TestMachine& machine,
                           const QStringList& arguments);

// The path of a program built by this project.
QString builtProgram(const char* name);

} // namespace zrv::test
