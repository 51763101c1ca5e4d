#pragma once

#include <QList>
#include <QString>
#include <ostream>

namespace zrv::test {

// The programs of the reference service's published stand-ins (the product's programs,
// the mail clients), which log their start in their machine's
// "C:\WINDOWS\Temp\started.log".

// One start as a stand-in logged it.
struct StartedProgram
{
    QString name; // the file's name as it was started
    QString arguments;
    QString windowStyle;
    bool operator==(const StartedProgram&) const = default;
};

inline void PrintTo(const StartedProgram& started, std::ostream* out)
{
    *out << '{' << started.name.toStdString() << " \"" << started.arguments.toStdString()
         << "\" style " << started.windowStyle.toStdString() << '}';
}

// Puts the published stand-in script at a Windows path of the process's machine,
// executable; fails the test when it cannot.
void placeStandIn(const QString& windowsPath);

// Waits until no stand-in (a program named "*.exe") of the process's machine runs any
// more, then gives the starts logged so far, in their order; fails the test when one
// still runs after the time-out.
QList<StartedProgram> startedPrograms(int timeoutMs = 30000);

} // namespace zrv::test
