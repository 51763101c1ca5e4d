#pragma once

#include "config/Account.h"

#include <QString>

namespace zrv::setup {

// The account's online drive: "http://webdav." + the mail domain (serveurWEBDAV
// without its "@") + "/" + userName.
QString onlineDriveUrl(const Account& account);

// A link that opens url in the shell's Web Folders view, made from the program's
// link template (resource "BINARY" of type "WEBFOLDER") with the display name, the
// URL and the icon path patched into their fields. The display name takes 22
// characters and the URL 86 (both UTF-16); the icon path (one byte a character, in
// the ANSI code page) takes 255 and is the last text of the file, which ends after it
// with the format's terminal block. A text that does not fit its field gives no link
// and a trace: a cut URL would lead to another folder. The file replaces what is
// there in one step. True when the link was written.
bool writeWebFolderLink(const QString& linkPath, const QString& url, const QString& displayName,
                        const QString& iconPath);

// "myedrive.lnk" in the installation folder, to the online drive, named "my documents".
bool writeDriveLink(const Account& account, const QString& installPath);

} // namespace zrv::setup
