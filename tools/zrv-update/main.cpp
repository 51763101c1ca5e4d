// zrv-update: the update engine from the command line, as the product's scripts use it.

#include "TextProgressBar.h"
#include "ToolMain.h"
#include "UpdateTool.h"
#include "ui/Display.h"
#include "widgets/QtWindowSystem.h"

#include <QApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    zrv::UpdateArguments parsed;
    if (const auto status = zrv::readToolArguments("zrv-update", argc, argv, out, err, parsed))
        return *status;

    // The engine's window needs a widget application; without a screen it lives offscreen
    // and the view commands print it instead.
    zrv::useOffscreenWithoutDisplay();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zrv-update"));
    zrv::installQtWindowSystem();

    zrv::useGivenMachine(parsed.machineRoot);
    zrv::TextProgressBar progress(err, isatty(fileno(stderr)) != 0);
    return zrv::UpdateTool(out, err, progress).run(parsed);
}
