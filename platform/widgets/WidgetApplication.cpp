// The widgets library's entry point for programs that load it only to show boxes
// (boxReportingApplication).

#include "ui/BoxReportingApplication.h"
#include "widgets/QtWindowSystem.h"

#include <QApplication>
#include <type_traits>

extern "C" QCoreApplication* zrv_makeWidgetApplication(int& argc, char** argv)
{
    auto* application = new QApplication(argc, argv);
    zrv::installQtWindowSystem();
    return application;
}

static_assert(std::is_same_v<decltype(&zrv_makeWidgetApplication), zrv::MakeWidgetApplication>);
