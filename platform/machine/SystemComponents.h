#pragma once

namespace zrv {

class RegistryStore;

// The components that come with the machine's operating system, as Windows carries
// them: the scripting shell ("WScript.Shell"). Its library is built beside the
// platform library and registered there by its host path, so every program of the
// machine (the wizard, the installed product) creates it by its ProgID, and a machine
// completed again follows the library to where it is built now. The machine's drive
// gets no file of it: its system folder holds only what programs put there. Without a
// built library the machine has none (a trace says so). Throws when a registry write
// fails.
void installSystemComponents(RegistryStore& registry);

} // namespace zrv
