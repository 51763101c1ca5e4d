/*
 * Reads the program's embedded resources through the Qt resource system under a path with name and
 * type upper-cased, so their case never matters.
 */
#include "install/ProgramResources.h"

#include "com/ComError.h"

#include <QFile>
#include <QResource>

namespace zrv::setup {
namespace {

constexpr std::int32_t ResourceNotFound = 326;

QString resourcePath(const QString& name, const QString& type)
{
    // The build stores every resource as :/program/TYPE/NAME, both upper-cased.
    return QStringLiteral(":/program/%1/%2").arg(type.toUpper(), name.toUpper());
}

} // namespace

QByteArray programResource(const QString& name, const QString& type)
{
    QFile file(resourcePath(name, type));
    // A resource that cannot be opened becomes a ComError with the code ResourceNotFound and the
    // requested name.
    if (!file.open(QIODevice::ReadOnly))
        throw ComError(ResourceNotFound, QString(),
                       QStringLiteral("Resource with identifier '%1' not found").arg(name));
    return file.readAll();
}

qint64 programResourceSize(const QString& name, const QString& type)
{
    // Unlike programResource, this throws nothing for a missing resource.
    return QResource(resourcePath(name, type)).uncompressedSize();
}

} // namespace zrv::setup
