#pragma once

#include <QString>

namespace zrv::setup {

// The installation folder in a parent folder, ending with "\": parent + "\zorva\". A
// parent that ends with "\" already (a drive root, "C:\") is joined without a second.
QString installFolderIn(const QString& parent);

// Makes the installation folder, with any of its parents that are missing, and its
// "plugins" folder; the product's add-ins use "plugins", the setup program puts nothing
// there. A folder that cannot be made throws ComError, naming it.
void createInstallFolders(const QString& installPath);

} // namespace zrv::setup
