// regsvr32 [--machine DIR] [/s] [/u] PATH, or regsvr32 --help

#include "ServerRegistration.h"
#include "ToolMain.h"
#include "machine/InstallJournal.h"
#include "ui/BoxReportingApplication.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <cstdio>

// Help is printed and answered with success before any application object exists, even with /s.
int main(int argc, char* argv[])
{
    const zrv::ServerRegistration registration =
        zrv::ServerRegistration::parse(zrv::ProgramCommandLine::arguments(argc, argv));
    if (registration.helpAsked()) {
        std::fputs(qPrintable(zrv::ServerRegistration::usage() + QLatin1Char('\n')), stdout);
        return zrv::ServerRegistration::Succeeded;
    }

    // Created after the help check and before any box can be shown; it is told whether the tool is
    // silent.
    const auto application = zrv::boxReportingApplication(argc, argv, !registration.silent());
    if (!registration.isValid()) {
        if (!registration.silent())
            zrv::msgBox(zrv::ServerRegistration::usage(), zrv::MsgBox::Critical,
                        QStringLiteral("RegSvr32"));
        // A wrong line ends here with BadArguments, before any machine is chosen or library
        // loaded.
        return zrv::ServerRegistration::BadArguments;
    }
    // Chosen before run so that machine paths map onto the requested machine.
    zrv::useGivenMachine(registration.machineRoot());
    // Started by an installation: what the registration writes is undone with it.
    const auto journal = zrv::InstallJournal::joinFromEnvironment();
    // The journal lives until main returns, which covers the whole registration.
    return registration.run();
}
