/*
 * Fills a registry with the values every machine is expected to carry. standardValues builds the
 * list from the machine's profile, environment and special folders. writeStandardKeys then writes
 * only the values that are not yet present, and afterwards creates two keys that only need to
 * exist. check turns any status other than ERROR_SUCCESS into a RegistryError that names the key
 * and value.
 */
#include "machine/StandardKeys.h"

#include "machine/Machine.h"
#include "machine/MachineProfile.h"
#include "registry/RegistryStore.h"

#include <QList>

namespace zrv {
namespace {

// One string value to write: the root key handle, the key path below it, the value name and its
// data.
struct StandardValue
{
    std::uint32_t root;
    QString key;
    QString name;
    QString text;
};

// The list order is the order of writing; outlookMailApplet and ProgramFilesDir both take
// specialFolder(38), so the applet path always lies under the program files value.
QList<StandardValue> standardValues(const Machine& machine)
{
    const MachineProfile& profile = machine.profile();
    const QString computerNames =
        QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\");
    const QString windowsNt = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
    const QString windows = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    const QString shellFolders =
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    return {
        {HKEY_LOCAL_MACHINE, computerNames + "ActiveComputerName", "ComputerName",
         profile.computerName()},
        {HKEY_LOCAL_MACHINE, computerNames + "ComputerName", "ComputerName",
         profile.computerName()},
        {HKEY_LOCAL_MACHINE, windowsNt, "ProductId", profile.productId()},
        {HKEY_LOCAL_MACHINE, windowsNt, "RegisteredOwner", profile.registeredOwner()},
        {HKEY_LOCAL_MACHINE, windowsNt, "RegisteredOrganization", profile.registeredOrganization()},
        {HKEY_LOCAL_MACHINE, windowsNt, "CurrentVersion", profile.currentVersion()},
        {HKEY_LOCAL_MACHINE, windowsNt, "CurrentBuildNumber", profile.currentBuildNumber()},
        {HKEY_LOCAL_MACHINE, windowsNt, "ProductName", profile.productName()},
        {HKEY_LOCAL_MACHINE, windowsNt, "SystemRoot", machine.environmentVariable("SystemRoot")},
        {HKEY_LOCAL_MACHINE, windows, "ProgramFilesDir", machine.specialFolder(38)},
        {HKEY_LOCAL_MACHINE, windows, "CommonFilesDir", machine.specialFolder(43)},
        {HKEY_CURRENT_USER, "Control Panel\\MMCPL", "mlcfg32.cpl", outlookMailApplet(machine)},
        {HKEY_CURRENT_USER, shellFolders, "Desktop", machine.specialFolder(0)},
        {HKEY_CURRENT_USER, shellFolders, "Programs", machine.specialFolder(2)},
        {HKEY_CURRENT_USER, shellFolders, "AppData", machine.environmentVariable("APPDATA")},
    };
}

void check(long status, std::uint32_t root, const QString& key, const QString& name = {})
{
    if (status == ERROR_SUCCESS)
        return;
    // Example: a failed write of ComputerName reads "cannot write <full key name> value
    // "ComputerName" (error n)"; a key alone has no value part.
    const QString where = KeyPath{root, key}.fullName() +
                          (name.isEmpty() ? QString() : QStringLiteral(" value \"%1\"").arg(name));
    throw RegistryError(
        QStringLiteral("cannot write %1 (error %2)").arg(where).arg(status).toStdString());
}

} // namespace

QString outlookMailApplet(const Machine& machine)
{
    return machine.specialFolder(38) + QStringLiteral("\\Microsoft Office\\OFFICE11\\MLCFG32.CPL");
}

void writeStandardKeys(const Machine& machine, RegistryStore& registry)
{
    for (const StandardValue& value : standardValues(machine)) {
        RegValue existing;
        // Any existing value, whatever its type or data, is left alone; only absent values are
        // written.
        if (registry.queryValue(value.root, value.key, value.name, existing) == ERROR_SUCCESS)
            continue;
        // createKeyAndSetValue also makes the key when it is missing, so no createKey is needed
        // first.
        check(registry.createKeyAndSetValue(value.root, value.key,
                                            RegValue::string(value.name, value.text)),
              value.root, value.key, value.name);
    }
    // Keys that only have to exist: HKEY_CLASSES_ROOT is a view of the first.
    check(registry.createKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes"), HKEY_LOCAL_MACHINE,
          "SOFTWARE\\Classes");
    check(registry.createKey(HKEY_USERS, ".DEFAULT"), HKEY_USERS, ".DEFAULT");
}

} // namespace zrv
