/*
 * Registers the online drive as a shell namespace folder under HKEY_LOCAL_MACHINE by walking a
 * fixed table of keys, each with at most one value. Keys are created in table order, parents
 * before children. A failing entry is traced and the walk goes on, so one refused key does not
 * stop the rest.
 */
#include "install/DriveNamespace.h"

#include "Registry.h"
#include "machine/Debug.h"
#include "registry/RegistryStore.h"

#include <QList>
#include <QVariant>
#include <optional>

namespace zrv::setup {
namespace {

const QString DriveClass = QStringLiteral("{30a7e1b3-e763-4789-a54d-fcc53dcf973a}");

// One registry key to create and, when value is set, the single value written into it. A key that
// needs two values appears twice in the table.
struct NamespaceEntry
{
    QString key;
    std::optional<std::pair<QString, QVariant>> value; // name ("" the default) and data
};

QList<NamespaceEntry> namespaceEntries(const WizardLanguage& words, const QString& installPath)
{
    const QString classKey = QStringLiteral("SOFTWARE\\Classes\\CLSID\\") + DriveClass;
    const QString title = words.dictionaryText(QStringLiteral("SysTrayMenuMyDrive"));
    // Wraps a name and its data into the optional pair an entry holds, keeping the table short.
    const auto value = [](const QString& name, const QVariant& data) {
        return std::make_optional(std::make_pair(name, data));
    };
    // The dictionary title is both the default value and InfoTip. Entries written with {} only
    // need their key to exist, and two of them are the shell's parent keys, created before their
    // children.
    return {
        {classKey, value(QString(), title)},
        {classKey, value(QStringLiteral("InfoTip"), title)},
        {classKey + QStringLiteral("\\DefaultIcon"),
         value(QString(), installPath + QStringLiteral("myDrive.ico"))},
        {classKey + QStringLiteral("\\InProcServer32"),
         value(QString(), QStringLiteral("shell32.dll"))},
        {classKey + QStringLiteral("\\InProcServer32"),
         value(QStringLiteral("ThreadingModel"), QStringLiteral("Apartment"))},
        {classKey + QStringLiteral("\\Shell"), {}},
        {classKey + QStringLiteral("\\Shell\\Open My Menu"), {}},
        {classKey + QStringLiteral("\\Shell\\Open My Menu\\Command"),
         value(QString(), QLatin1Char('"') + installPath + QStringLiteral("Edrive.exe\""))},
        {classKey + QStringLiteral("\\ShellEx"), {}},
        {classKey + QStringLiteral("\\ShellEx\\PropertySheetHandlers"), {}},
        {classKey + QStringLiteral("\\ShellEx\\PropertySheetHandlers\\") + DriveClass, {}},
        {classKey + QStringLiteral("\\ShellFolder"), value(QStringLiteral("Attributes"), 0)},
        {QStringLiteral(
             "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MyComputer\\NameSpace\\") +
             DriveClass,
         {}},
    };
}

} // namespace

void createDriveNamespace(const WizardLanguage& words, const QString& installPath)
{
    for (const NamespaceEntry& entry : namespaceEntries(words, installPath)) {
        try {
            // The key is created first so that setKeyValue writes into a key that exists.
            createKey(HKEY_LOCAL_MACHINE, entry.key);
            if (entry.value)
                setKeyValue(HKEY_LOCAL_MACHINE, entry.key, entry.value->first, entry.value->second);
        } catch (const std::exception& error) {
            trace(QStringLiteral("namespace folder %1: %2")
                      .arg(entry.key, QString::fromUtf8(error.what())));
        }
    }
}

} // namespace zrv::setup
