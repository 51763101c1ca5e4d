#pragma once

namespace zrv {

class Machine;
class RegistryStore;

// The components that come with the machine's operating system, as Windows carries
// them: the scripting shell ("WScript.Shell"). Its library is built beside the
// platform library; the machine keeps a copy in its system folder, renewed when the
// built one differs, and registers it there, so every program of the machine (the
// wizard, the installed product) creates it by its ProgID. Without a built library
// the machine has none (a trace says so). Throws when the copy or a registry write fails.
void installSystemComponents(const Machine& machine, RegistryStore& registry);

} // namespace zrv
