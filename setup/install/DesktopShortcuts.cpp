#include "install/DesktopShortcuts.h"

#include "config/DictionaryText.h"
#include "config/WizardState.h"
#include "install/SafeFileName.h"
#include "install/Shortcuts.h"
#include "install/SpecialFolderPath.h"
#include "install/WebFolderLink.h"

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
    return desktop + name + QStringLiteral(".lnk");
}

} // namespace

void createDesktopShortcuts(bool trayApplication, bool onlineDrive)
{
    const QString desktop = specialFolderPath(Desktop);
    if (desktop.isEmpty()) {
        trace(QStringLiteral("no desktop folder, no desktop shortcuts"));
        return;
    }
    const WizardState& state = WizardState::instance();
    if (trayApplication) {
        const QString link = desktopLink(desktop, dictionaryText(QStringLiteral("SysTrayAppTitle")));
        if (!link.isEmpty())
            writeShortcutOnce(link, state.installPath + QStringLiteral("Zrv_SysTray.exe"),
                              iconFolder() + QStringLiteral("zilive.ico, 0"));
    }
    if (onlineDrive && state.payingOption != 0) {
        const QString title = dictionaryText(QStringLiteral("SysTrayMenuMyDrive"));
        const QString link = desktopLink(desktop, title);
        if (!link.isEmpty())
            writeWebFolderLink(link, onlineDriveUrl(), title, iconFolder() + QStringLiteral("myDrive.ico"));
    }
}

} // namespace zrv::setup
