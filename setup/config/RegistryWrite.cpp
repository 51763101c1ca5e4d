#include "config/RegistryWrite.h"

#include "Registry.h"
#include "config/WizardState.h"
#include "registry/RegistryStore.h"

#include <stdexcept>

namespace zrv::setup {

void writeValue(std::uint32_t root, const QString& path, const QString& name, const QVariant& data)
{
    const auto failed = [&](const QString& why) {
        return std::runtime_error(
            QStringLiteral("value \"%1\" of %2 not written: %3").arg(name, path, why).toStdString());
    };
    long status = ERROR_SUCCESS;
    try {
        status = writeKeyValue(root, path, name, data);
    } catch (const std::exception& e) {
        throw failed(QString::fromUtf8(e.what()));
    }
    if (status != ERROR_SUCCESS)
        throw failed(QStringLiteral("the registry answered %1").arg(status));
}

} // namespace zrv::setup
