#include "install/ProgramResources.h"

#include "com/ComError.h"

#include <QFile>

namespace zrv::setup {
namespace {

constexpr std::int32_t ResourceNotFound = 326;

} // namespace

QByteArray programResource(const QString& name, const QString& type)
{
    // The build stores every resource as :/program/TYPE/NAME, both upper-cased.
    QFile file(QStringLiteral(":/program/%1/%2").arg(type.toUpper(), name.toUpper()));
    if (!file.open(QIODevice::ReadOnly))
        throw ComError(ResourceNotFound, QString(),
                       QStringLiteral("Resource with identifier '%1' not found").arg(name));
    return file.readAll();
}

} // namespace zrv::setup
