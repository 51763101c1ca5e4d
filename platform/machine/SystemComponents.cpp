#include "machine/SystemComponents.h"

#include "machine/Debug.h"
#include "registry/RegistryStore.h"
#include "shell/ScriptingShell.h"

#include <dlfcn.h>
#include <filesystem>

namespace fs = std::filesystem;

namespace zrv {
namespace {

fs::path builtLibrary(const char* fileName)
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&installSystemComponents), &info) || !info.dli_fname)
        return {};
    return fs::absolute(fs::path(info.dli_fname)).parent_path().lexically_normal() / fileName;
}

} // namespace

void installSystemComponents(RegistryStore& registry)
{
    const fs::path built = builtLibrary(ZRV_SCRIPTING_SHELL_LIBRARY);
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
