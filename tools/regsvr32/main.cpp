// regsvr32 [--machine DIR] [/s] [/u] PATH, or regsvr32 --help

#include "ServerRegistration.h"

#include "machine/InstallJournal.h"
#include "machine/Machine.h"
#include "ui/MessageBox.h"
#include "widgets/QtWindowSystem.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const zrv::ServerRegistration registration = zrv::ServerRegistration::parse(arguments);
    if (registration.helpAsked()) {
        std::fputs(qPrintable(zrv::ServerRegistration::usage() + QLatin1Char('\n')), stdout);
        return zrv::ServerRegistration::Succeeded;
    }

    // Boxes need a display; without one they go to stderr.
    const bool display = !registration.silent()
                         && (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"));
    std::unique_ptr<QCoreApplication> application;
    if (display) {
        application = std::make_unique<QApplication>(argc, argv);
        zrv::installQtWindowSystem();
    } else
        application = std::make_unique<QCoreApplication>(argc, argv);

    if (!registration.isValid()) {
        if (!registration.silent())
            zrv::msgBox(zrv::ServerRegistration::usage(), zrv::MsgBox::Critical, QStringLiteral("RegSvr32"));
        return zrv::ServerRegistration::BadArguments;
    }
    if (!registration.machineRoot().isEmpty())
        zrv::Machine::setCurrentRoot(registration.machineRoot().toStdString());
    // Started by an installation: what the registration writes is undone with it.
    const auto journal = zrv::InstallJournal::joinFromEnvironment();
    return registration.run();
}
