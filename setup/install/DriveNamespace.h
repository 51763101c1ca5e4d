#pragma once

#include "config/WizardLanguage.h"

namespace zrv::setup {

// The online drive as a namespace folder under My Computer: the class key of
// {30a7e1b3-e763-4789-a54d-fcc53dcf973a} below HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID
// (name and info tip from the dictionary's "SysTrayMenuMyDrive", icon, shell32 as its
// server, an "Open My Menu" verb that runs the online-drive program, attributes 0) and
// its entry in My Computer's NameSpace, each key created and its values written in
// turn. The verb's command line quotes the program's path, which holds blanks. The
// registry writes report nothing.
void createDriveNamespace(const WizardLanguage& words, const QString& installPath);

} // namespace zrv::setup
