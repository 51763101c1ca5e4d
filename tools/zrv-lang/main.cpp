// zrv-lang: the dictionary service from the command line.

#include "LangTool.h"

#include "machine/Machine.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString error;
    const zrv::LangArguments parsed = zrv::LangArguments::parse(arguments, error);
    if (!error.isEmpty()) {
        err << "zrv-lang: " << error << "\n" << zrv::LangArguments::usage();
        return 2;
    }
    if (parsed.help) {
        out << zrv::LangArguments::usage();
        return 0;
    }

    // The engine's message boxes are printed, so no display is needed.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zrv-lang"));

    if (!parsed.machineRoot.isEmpty())
        zrv::Machine::setCurrentRoot(parsed.machineRoot.toStdString());
    return zrv::LangTool(out, err).run(parsed);
}
