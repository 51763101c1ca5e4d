#include "config/RegistryWrite.h"

#include "Registry.h"
#include "config/WizardState.h"

#include <exception>

namespace zrv::setup {

void writeValue(std::uint32_t root, const QString& path, const QString& name, const QVariant& data)
{
    try {
        setKeyValue(root, path, name, data);
    } catch (const std::exception& e) {
        trace(QStringLiteral("value \"%1\" of %2 not written: %3")
                  .arg(name, path, QString::fromUtf8(e.what())));
    }
}

} // namespace zrv::setup
