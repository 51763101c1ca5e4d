#pragma once

#include "config/WizardLanguage.h"

namespace zrv::setup {

// The program group in the user's Programs menu, named by the dictionary's
// "SysTrayAppTitle" (made safe as a folder name), with a shortcut to the uninstaller
// ("uninstall.lnk") and one to the tray application (the title + ".lnk"), each
// written only when no file of its name exists. A title that names the Startup folder
// gives no group. Failures are traced and skipped.
void createStartMenuEntries(const WizardLanguage& words, const QString& installPath);

} // namespace zrv::setup
