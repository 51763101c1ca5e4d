#pragma once

#include <QStringList>
#include <QTextStream>

namespace zrv::tools {

// zrv-machine: create a machine, work on its registry, map its paths. Prints results
// on stdout and one "ERROR: ..." line on stderr for a failure.
class MachineTool
{
public:
    MachineTool();

    int run(QStringList arguments); // the exit code: 0, or 1 on any failure

private:
    int dispatch(QStringList arguments);
    void printUsage(QTextStream& stream);

    QTextStream m_out;
    QTextStream m_err;
};

} // namespace zrv::tools
