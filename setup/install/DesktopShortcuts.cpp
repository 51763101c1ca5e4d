/*
 * Puts the tray application's shortcut and the online drive's web folder link on the desktop, each
 * named by a dictionary text made safe as a file name. When there is no desktop folder, or nothing
 * of a title is left after cleaning, this is traced and that shortcut is skipped rather than
 * failing.
 */
#include "install/DesktopShortcuts.h"

#include "install/SafeFileName.h"
#include "install/Shortcuts.h"
#include "install/SpecialFolderPath.h"
#include "install/WebFolderLink.h"
#include "machine/Debug.h"

namespace zrv::setup {
namespace {

constexpr int Desktop = 0;

// The link file on the desktop for a dictionary title; empty when nothing of the
// title is left for a name.
QString desktopLink(const QString& desktop, const QString& title)
{
    const QString name = safeFileName(title);
    if (name.isEmpty()) {
        trace(QStringLiteral("no desktop shortcut for the title \"%1\"").arg(title));
        return {};
    }
    // The name is joined with no separator of its own, so the folder path from specialFolderPath
    // must already end with one for the link to land inside it.
    return desktop + name + QStringLiteral(".lnk");
}

} // namespace

void createDesktopShortcuts(bool trayApplication, bool onlineDrive, const Account& account,
                            const WizardLanguage& words, const QString& installPath)
{
    const QString desktop = specialFolderPath(Desktop);
    if (desktop.isEmpty()) {
        trace(QStringLiteral("no desktop folder, no desktop shortcuts"));
        return;
    }
    if (trayApplication) {
        const QString link =
            desktopLink(desktop, words.dictionaryText(QStringLiteral("SysTrayAppTitle")));
        // The icon argument carries its index after a comma, as ", 0".
        if (!link.isEmpty())
            writeShortcutOnce(link, installPath + QStringLiteral("Zrv_SysTray.exe"),
                              iconFolder(installPath) + QStringLiteral("zilive.ico, 0"));
    }
    // Only an account whose paying option is not 0 gets the drive link; the tray shortcut depends
    // only on its flag.
    if (onlineDrive && account.payingOption != 0) {
        const QString title = words.dictionaryText(QStringLiteral("SysTrayMenuMyDrive"));
        const QString link = desktopLink(desktop, title);
        if (!link.isEmpty())
            writeWebFolderLink(link, onlineDriveUrl(account), title,
                               iconFolder(installPath) + QStringLiteral("myDrive.ico"));
    }
}

} // namespace zrv::setup
