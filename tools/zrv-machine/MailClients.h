#pragma once

#include <QString>
#include <QTextStream>

namespace zrv {
class Machine;
}

namespace zrv::tools {

// "mail-clients FOLDER": the two mail clients a Windows machine comes with, as the
// stand-in programs the reference service publishes (FOLDER/msimn.exe and
// FOLDER/outlook.exe), put where Windows keeps them below the Program Files folder and
// registered in App Paths, so that the shell opens them by name. Each file replaces
// what is there in one step. Prints each client's Windows path; failures throw
// ToolError.
void placeMailClients(Machine& machine, const QString& sourceFolder, QTextStream& out);

} // namespace zrv::tools
