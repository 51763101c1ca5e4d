#pragma once

#include <QString>

namespace zrv::setup {

// The installation folder in a parent folder, ending with "\": parent + "\zorva\". A
// parent that ends with "\" already (a drive root, "C:\") is joined without a second.
QString installFolderIn(const QString& parent);

// Makes the installation folder and its "plugins" folder where they are missing; the
// product's add-ins use "plugins", the setup program puts nothing there. A folder that
// cannot be made is traced; the run goes on.
void createInstallFolders(const QString& installPath);

} // namespace zrv::setup
