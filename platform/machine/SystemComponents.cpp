/*
 * Registers the scripting shell server under the host path of its library, found beside the
 * platform library. When that path is empty or not a regular file, it only traces and returns,
 * leaving the registry untouched. Otherwise writeServerRegistration runs inside one registry
 * transaction.
 */
#include "machine/SystemComponents.h"

#include "machine/Debug.h"
#include "machine/PlatformLibraries.h"
#include "registry/RegistryStore.h"
#include "shell/ScriptingShell.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace zrv {

void installSystemComponents(RegistryStore& registry)
{
    const fs::path built = platformLibrary(ZRV_SCRIPTING_SHELL_LIBRARY);
    std::error_code ec;
    if (built.empty() || !fs::is_regular_file(built, ec)) {
        trace(QStringLiteral("the machine has no scripting shell: %1 is not built")
                  .arg(QString::fromStdString(built.string())));
        return;
    }
    registry.transaction([&] {
        writeServerRegistration(registry, scriptingShellServer(),
                                QString::fromStdString(built.string()));
    });
}

} // namespace zrv
