#pragma once

#include <QString>

namespace zrv {

class Machine;
class RegistryStore;

// Outlook's mail control-panel applet: the machine is a PC with Office installed.
QString outlookMailApplet(const Machine& machine);

// Writes the keys and values that the system reads on every Windows PC (computer
// name, version, owner, folders, ...) from the machine's profile. Values that exist
// keep their data, so a value someone changed survives; throws RegistryError when
// the registry refuses a write.
void writeStandardKeys(const Machine& machine, RegistryStore& registry);

} // namespace zrv
