#pragma once

#include "config/Account.h"
#include "config/WizardLanguage.h"

namespace zrv::setup {

// The success page's desktop shortcuts, each chosen by its option, every step traced
// and skipped when it fails:
// - the tray application, named by the dictionary's "SysTrayAppTitle", written only
//   when no file of its name is on the desktop yet;
// - the online drive's web folder link, named and titled by "SysTrayMenuMyDrive",
//   for an account with paid options only, written again each time.
// Names from the dictionary are made safe as file names first.
void createDesktopShortcuts(bool trayApplication, bool onlineDrive, const Account& account,
                            const WizardLanguage& words, const QString& installPath);

} // namespace zrv::setup
