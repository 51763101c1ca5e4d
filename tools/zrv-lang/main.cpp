// zrv-lang: the dictionary service from the command line.

#include "LangTool.h"
#include "ToolMain.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    zrv::LangArguments parsed;
    if (const auto status = zrv::readToolArguments("zrv-lang", argc, argv, out, err, parsed))
        return *status;

    // The engine's message boxes are printed, so no display is needed.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zrv-lang"));

    zrv::useGivenMachine(parsed.machineRoot);
    return zrv::LangTool(out, err).run(parsed);
}
