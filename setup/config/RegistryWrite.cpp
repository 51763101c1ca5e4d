/*
 * Writes one registry value and sorts its failures. A RegistryError or a write-fault status is
 * thrown as std::runtime_error; any other exception, or any other non-success status, is only
 * traced.
 */
#include "config/RegistryWrite.h"

#include "Registry.h"
#include "machine/Debug.h"
#include "registry/RegistryStore.h"

#include <stdexcept>

namespace zrv::setup {

void writeValue(std::uint32_t root, const QString& path, const QString& name, const QVariant& data)
{
    const auto notWritten = [&](const QString& why) {
        return QStringLiteral("value \"%1\" of %2 not written: %3").arg(name, path, why);
    };
    long status = ERROR_SUCCESS;
    try {
        status = writeKeyValue(root, path, name, data);
    } catch (const RegistryError& e) {
        throw std::runtime_error(notWritten(QString::fromUtf8(e.what())).toStdString());
    } catch (const std::exception& e) {
        trace(notWritten(QString::fromUtf8(e.what())));
        return;
    }
    if (status == ERROR_WRITE_FAULT)
        throw std::runtime_error(
            notWritten(QStringLiteral("the change cannot be recorded")).toStdString());
    // Any other status, such as a refusal, only reaches the debug channel, together with the
    // status number.
    if (status != ERROR_SUCCESS)
        trace(notWritten(QStringLiteral("the registry answered %1").arg(status)));
}

} // namespace zrv::setup
