/*
 * Records the installation in the registry: the product's settings under the current user's
 * ProductKey, the uninstall entry under the local machine, and, in a separate call, the start-up
 * entry and the auto switches. Every value goes through writeValue, so a refused value is traced
 * and skipped, while a failing registry throws.
 */
#include "config/ProductSettings.h"

#include "Registry.h"
#include "config/RegistryWrite.h"
#include "registry/RegistryStore.h"

namespace zrv::setup {
namespace {

void writeProductValue(const QString& name, const QVariant& data)
{
    writeValue(HKEY_CURRENT_USER, ProductKey, name, data);
}

// A command line the machine runs later: the program's path holds blanks.
QString quotedProgram(const QString& path)
{
    return u'"' + path + u'"';
}

} // namespace

void writeProductSettings(const QString& installPath, const QString& language)
{
    // The key is created before any value is written to it.
    createKey(HKEY_CURRENT_USER, ProductKey);
    writeProductValue(QStringLiteral("Version"), QStringLiteral(ZRV_REVISION));
    writeProductValue(QStringLiteral("Path"), installPath);
    writeProductValue(QStringLiteral("language"), language);
    writeProductValue(QStringLiteral("SYNC_CONTACTS"), 1);
    writeProductValue(QStringLiteral("SYNC_EVENTS"), 0);
    writeProductValue(QStringLiteral("ShowDelete"), 1);
    writeProductValue(QStringLiteral("TypeSynchro"), 1);
    writeProductValue(QStringLiteral("OptSynchronize"), 0);

    createKey(HKEY_LOCAL_MACHINE, UninstallKey);
    writeValue(HKEY_LOCAL_MACHINE, UninstallKey, QStringLiteral("DisplayName"),
               QStringLiteral("Zorva Integration Desktop"));
    writeValue(HKEY_LOCAL_MACHINE, UninstallKey, QStringLiteral("UninstallString"),
               quotedProgram(installPath + QStringLiteral("uninstall.exe")));

    std::uint32_t root = HKEY_CURRENT_USER;
    QString idMax = QStringLiteral("idMax");
    // idMax is written only when it is absent, so a reinstall keeps the value already stored.
    if (!readKeyValue(root, ProductKey, idMax).isValid())
        writeProductValue(idMax, 1);
}

void writeStartupValues(const QString& installPath)
{
    writeValue(HKEY_CURRENT_USER, RunKey, QStringLiteral("zorvaInside"),
               quotedProgram(installPath + QStringLiteral("Zrv_SysTray.exe")));
    writeProductValue(QStringLiteral("Auto logon"), 1);
    writeProductValue(QStringLiteral("Auto update"), 1);
}

} // namespace zrv::setup
