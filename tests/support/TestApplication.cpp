#include "TestApplication.h"

#include "widgets/QtWindowSystem.h"

#include <unistd.h>

namespace zrv::test {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit Qt's own statics may be gone before it, and windows the
    // tests left would crash its destructor.
    static QApplication* app = [] {
        // The embedded browser shares its OpenGL contexts with the widgets.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") && ::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        auto* made = new QApplication(argc, argv);
        installQtWindowSystem();
        return made;
    }();
    return *app;
}

} // namespace zrv::test
