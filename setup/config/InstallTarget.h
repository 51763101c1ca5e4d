#pragma once

#include <QString>

namespace zrv::setup {

// What is installed and where: the setup server and release type the language and
// the account select, and the installation folder the install page chooses.
struct InstallTarget
{
    QString platform; // a prefix of every service host name; empty but in tests
    QString serveurHTTP;
    QString typeVersion;
    QString installPath; // a Windows path ending in "\"
};

} // namespace zrv::setup
