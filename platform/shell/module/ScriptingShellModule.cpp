// The entry points of the scripting shell's component library. The objects live in
// the platform library; this file's own function names the library file that
// registration writes.

#include "shell/ScriptingShell.h"

namespace {

const zrv::ComServer& server()
{
    return zrv::scriptingShellServer();
}

} // namespace

ZRV_COMPONENT_LIBRARY(server)
