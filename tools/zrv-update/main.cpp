// zrv-update: the update engine from the command line, as the product's scripts use it.

#include "TextProgressBar.h"
#include "UpdateTool.h"

#include "machine/Machine.h"
#include "widgets/QtWindowSystem.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString error;
    const zrv::UpdateArguments parsed = zrv::UpdateArguments::parse(arguments, error);
    if (!error.isEmpty()) {
        err << "zrv-update: " << error << "\n" << zrv::UpdateArguments::usage();
        return 2;
    }
    if (parsed.help) {
        out << zrv::UpdateArguments::usage();
        return 0;
    }

    // The engine's window needs a widget application; without a screen it lives offscreen
    // and the view commands print it instead.
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zrv-update"));
    zrv::installQtWindowSystem();

    if (!parsed.machineRoot.isEmpty())
        zrv::Machine::setCurrentRoot(parsed.machineRoot.toStdString());
    zrv::TextProgressBar progress(err, isatty(fileno(stderr)) != 0);
    return zrv::UpdateTool(out, err, progress).run(parsed);
}
