/*
 * Writes shell shortcuts through the scripting shell's automation object, and builds icon
 * locations that keep working when the Program Files folder has another name. iconFolder and
 * writeShortcut work independently of each other. writeShortcutOnce checks the link file first and
 * calls writeShortcut only when that file is not already a shortcut.
 */
#include "install/Shortcuts.h"

#include "com/Automation.h"
#include "com/ComRuntime.h"
#include "install/MachineFile.h"
#include "machine/Machine.h"
#include "shell/ShortcutFile.h"

namespace zrv::setup {

QString iconFolder(const QString& installPath)
{
    const QString programFiles =
        Machine::current().environmentVariable(QStringLiteral("ProgramFiles"));
    // replace changes the string it is called on, so it works on this copy and not on installPath.
    QString folder = installPath;
    // The match is case-sensitive and replaces every occurrence, e.g. "C:\Program Files\Zrv\" with
    // ProgramFiles "C:\Program Files" gives "%ProgramFiles%\Zrv\". An empty variable returns the
    // path unchanged.
    return programFiles.isEmpty() ? folder
                                  : folder.replace(programFiles, QStringLiteral("%ProgramFiles%"));
}

void writeShortcut(const QString& linkPath, const QString& target, const QString& iconLocation)
{
    const ComPtr<IDispatch> shell = ComRuntime::createObject(QStringLiteral("WScript.Shell"));
    const ComPtr<IDispatch> shortcut =
        toDispatch(callByName(shell.get(), QStringLiteral("CreateShortcut"), {linkPath}));
    setProperty(shortcut.get(), QStringLiteral("WindowStyle"), 1);
    setProperty(shortcut.get(), QStringLiteral("TargetPath"), target);
    setProperty(shortcut.get(), QStringLiteral("IconLocation"), iconLocation);
    callByName(shortcut.get(), QStringLiteral("Save"));
}

void writeShortcutOnce(const QString& linkPath, const QString& target, const QString& iconLocation)
{
    if (!isShortcutFile(linkPath))
        writeShortcut(linkPath, target, iconLocation);
}

} // namespace zrv::setup
