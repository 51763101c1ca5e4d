#pragma once

#include "machine/Machine.h"
#include "process/ProgramCommandLine.h"

#include <QString>
#include <QTextStream>
#include <optional>

namespace zrv {

// Parses a client tool's line and reads into parsed the options that every tool has
// (help, machineRoot); false when the tool reads no further: the line is wrong (error
// says why) or asks for help.
template <class Arguments>
bool readCommonOptions(ProgramCommandLine& line, const QStringList& arguments, QString& error,
                       Arguments& parsed)
{
    if (!line.parse(arguments, error))
        return false;
    parsed.help = line.helpAsked();
    if (parsed.help)
        return false;
    parsed.machineRoot = line.machineRoot();
    return true;
}

// Reads a client tool's command line into parsed (Arguments: parse, usage and help).
// A line that asks for help (0) or is wrong (2) ends the tool with the status returned,
// the usage printed; nothing when the tool goes on.
template <class Arguments>
std::optional<int> readToolArguments(const char* tool, int argc, char* argv[], QTextStream& out,
                                     QTextStream& err, Arguments& parsed)
{
    QString error;
    parsed = Arguments::parse(ProgramCommandLine::arguments(argc, argv), error);
    if (!error.isEmpty()) {
        err << tool << ": " << error << "\n" << Arguments::usage();
        return 2;
    }
    if (parsed.help) {
        out << Arguments::usage();
        return 0;
    }
    return std::nullopt;
}

// The machine a tool works on: the one given by --machine, else $ZRV_MACHINE or the
// default.
inline void useGivenMachine(const QString& root)
{
    if (!root.isEmpty())
        Machine::setCurrentRoot(root.toStdString());
}

} // namespace zrv
