/*
 * Passes every argument, program name included, decoded from the local encoding, to
 * runServiceCommand.
 */
#include "ServiceCommand.h"

#include <QStringList>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return zrv::service::runServiceCommand(arguments);
}
