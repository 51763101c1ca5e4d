/*
 * Builds the user's program group from the dictionary title and the installation folder. It
 * resolves the Programs path and rejects an empty title or one equal to Startup. It creates the
 * folder if it is missing, then adds the uninstaller and tray shortcuts, keeping any that already
 * exist.
 */
#include "install/StartMenuEntries.h"

#include "install/MachineFile.h"
#include "install/SafeFileName.h"
#include "install/Shortcuts.h"
#include "install/SpecialFolderPath.h"
#include "machine/Debug.h"
#include "machine/MachineFolders.h"

namespace zrv::setup {
namespace {

const QString StartupFolder = QStringLiteral("Startup");

} // namespace

void createStartMenuEntries(const WizardLanguage& words, const QString& installPath)
{
    const QString title = safeFileName(words.dictionaryText(QStringLiteral("SysTrayAppTitle")));
    const QString programs = specialFolderPath(2);
    // The Programs menu's Startup folder would run the uninstaller at every logon.
    if (title.isEmpty() || programs.isEmpty() ||
        title.compare(StartupFolder, Qt::CaseInsensitive) == 0) {
        trace(QStringLiteral("no program group: title \"%1\", Programs menu \"%2\"")
                  .arg(title, programs));
        return;
    }
    // programs already ends with a backslash from specialFolderPath, so plain joining gives
    // "...\Programs\<title>".
    const QString group = programs + title;
    if (!machineFileExists(group)) {
        // If the folder cannot be made, the method stops before trying any shortcut in it, and the
        // exception is traced rather than passed to the caller.
        try {
            makeFolder(group);
        } catch (const std::exception& error) {
            trace(
                QStringLiteral("program group %1: %2").arg(group, QString::fromUtf8(error.what())));
            return;
        }
    }
    // installPath must end with a separator, since file names are appended to it directly; each
    // icon location has the "path, index" form with index 0.
    const QString icons = iconFolder(installPath);
    writeShortcutOnce(group + QStringLiteral("\\uninstall.lnk"),
                      installPath + QStringLiteral("uninstall.exe"),
                      icons + QStringLiteral("uninstall.ico, 0"));
    writeShortcutOnce(group + QLatin1Char('\\') + title + QStringLiteral(".lnk"),
                      installPath + QStringLiteral("Zrv_SysTray.exe"),
                      icons + QStringLiteral("zilive.ico, 0"));
}

} // namespace zrv::setup
