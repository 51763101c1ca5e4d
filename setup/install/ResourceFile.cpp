#include "install/ResourceFile.h"

#include "install/ProgramResources.h"
#include "machine/Machine.h"

#include <QSaveFile>

namespace zrv::setup {

bool writeResourceToFile(const QString& name, const QString& type, const QString& targetPath)
{
    try {
        const QByteArray content = programResource(name, type);
        const auto target = Machine::current().mapPath(targetPath);
        QSaveFile file(QString::fromStdString(target.string()));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
               file.commit();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace zrv::setup
