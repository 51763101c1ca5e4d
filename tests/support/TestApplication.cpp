#include "TestApplication.h"

#include "widgets/QtWindowSystem.h"

namespace zrv::test {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    installQtWindowSystem();
    return app;
}

} // namespace zrv::test
