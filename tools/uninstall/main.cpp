// uninstall [/S], or uninstall --help

#include "Uninstaller.h"
#include "ui/BoxReportingApplication.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

namespace {

const char* const Usage =
    "Usage: uninstall [/S]\n"
    "Takes the product off the machine at $ZRV_MACHINE (else ~/.local/share/zorva/machine),\n"
    "after asking. /S asks nothing and shows nothing. Without a display the boxes go to\n"
    "stderr and the question takes its default answer, No: run it with /S there.\n"
    "Exit status: 0 everything undone, 1 not all of it (or a damaged install journal,\n"
    "then nothing is changed), 2 the user said No.\n";

} // namespace

int main(int argc, char* argv[])
{
    bool silent = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--help")) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (argument.compare(QLatin1String("/S"), Qt::CaseInsensitive) != 0) {
            std::fprintf(stderr, "uninstall: unknown argument %s\n%s", argv[i], Usage);
            return zrv::tools::Uninstaller::Failed;
        }
        silent = true;
    }
    const auto application = zrv::boxReportingApplication(argc, argv, !silent);
    try {
        return zrv::tools::Uninstaller(silent).run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "uninstall: %s\n", error.what());
        return zrv::tools::Uninstaller::Failed;
    }
}
