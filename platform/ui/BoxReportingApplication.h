#pragma once

#include <memory>

class QCoreApplication;

namespace zrv {

// The application of a program that reports in message boxes: where boxes are wanted
// and a display is named, a widget application with the Qt window system installed,
// whose boxes a person sees; else a core application, whose boxes go to stderr. The
// window system (the widgets library and Qt Widgets) is loaded only in the first case,
// so that a silent run costs what a core program costs.
std::unique_ptr<QCoreApplication> boxReportingApplication(int& argc, char** argv, bool boxesWanted);

// The widgets library's entry point that makes that widget application.
using MakeWidgetApplication = QCoreApplication* (*)(int& argc, char** argv);
inline constexpr const char* MakeWidgetApplicationSymbol = "zrv_makeWidgetApplication";

} // namespace zrv
