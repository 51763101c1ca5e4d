#include "MachineTool.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return zrv::tools::MachineTool().run(app.arguments().mid(1));
}
