#include "ui/BoxReportingApplication.h"

#include "machine/PlatformLibraries.h"
#include "ui/Display.h"

#include <QCoreApplication>
#include <cstdio>
#include <dlfcn.h>

namespace zrv {
namespace {

// The widgets library's maker, or null with the reason on stderr.
MakeWidgetApplication widgetApplicationMaker()
{
    const std::filesystem::path library = platformLibrary(ZRV_WIDGETS_LIBRARY);
    // Never closed: the application and its windows live in it until the process ends.
    void* handle = library.empty() ? nullptr : dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* maker = handle ? dlsym(handle, MakeWidgetApplicationSymbol) : nullptr;
    if (!maker) {
        const char* reason = dlerror();
        std::fprintf(stderr, "no window system, message boxes go to stderr: %s\n",
                     reason ? reason : ZRV_WIDGETS_LIBRARY " not found");
    }
    return reinterpret_cast<MakeWidgetApplication>(maker);
}

} // namespace

std::unique_ptr<QCoreApplication> boxReportingApplication(int& argc, char** argv, bool boxesWanted)
{
    if (boxesWanted && displayNamed()) {
        if (const MakeWidgetApplication make = widgetApplicationMaker())
            return std::unique_ptr<QCoreApplication>(make(argc, argv));
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace zrv
