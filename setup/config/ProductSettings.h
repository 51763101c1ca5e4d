#pragma once

#include <QString>

namespace zrv::setup {

// Under HKEY_CURRENT_USER: what the installed product learns about the installation.
inline const QString ProductKey = QStringLiteral("Software\\Zorva");
inline const QString RunKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
// Under HKEY_LOCAL_MACHINE.
inline const QString UninstallKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zorva");

// The product's settings (revision, folder, language, synchronisation switches, the
// first "idMax" only) and the uninstall entry, for the installation folder and the
// language. Each value is written on its own: one that cannot be written (the uninstall
// entry on a standard user's machine) is missing afterwards and nothing else changes.
void writeProductSettings(const QString& installPath, const QString& language);

// The start-up entry that runs the tray application, then "Auto logon" and "Auto
// update" switched on.
void writeStartupValues(const QString& installPath);

} // namespace zrv::setup
