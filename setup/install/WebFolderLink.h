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
// characters (UTF-16); the URL (UTF-16) ends the link's item list, which grows with it
// beyond the template's room of 86 characters; the icon path (one byte a character, in
// the ANSI code page) takes 255 and is the last text of the file, which ends after it
// with the format's terminal block. The file replaces what is there in one step.
// Throws when the link cannot be made (a text that does not fit its field: a cut URL
// would lead to another folder) or written; what was there then stays.
void writeWebFolderLink(const QString& linkPath, const QString& url, const QString& displayName,
                        const QString& iconPath);

// "myedrive.lnk" in the installation folder, to the online drive, named "my documents".
void writeDriveLink(const Account& account, const QString& installPath);

} // namespace zrv::setup
