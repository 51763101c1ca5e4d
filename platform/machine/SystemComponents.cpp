#include "machine/SystemComponents.h"

#include "machine/Debug.h"
#include "machine/Machine.h"
#include "registry/RegistryStore.h"
#include "shell/ScriptingShell.h"

#include <QFile>
#include <QSaveFile>

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace zrv {
namespace {

fs::path builtLibrary(const char* fileName)
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&installSystemComponents), &info) || !info.dli_fname)
        return {};
    return fs::absolute(fs::path(info.dli_fname)).parent_path() / fileName;
}

QByteArray contentOf(const fs::path& file)
{
    QFile input(QString::fromStdString(file.string()));
    return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
}

// A program that has the old copy loaded keeps it: the new one replaces its name only.
void copyWhenDifferent(const fs::path& source, const fs::path& target)
{
    const QByteArray content = contentOf(source);
    if (content.isEmpty())
        throw std::runtime_error("cannot read " + source.string());
    if (contentOf(target) == content)
        return;
    QSaveFile output(QString::fromStdString(target.string()));
    if (!output.open(QIODevice::WriteOnly) || output.write(content) != content.size() || !output.commit())
        throw std::runtime_error("cannot write " + target.string() + ": " +
                                 output.errorString().toStdString());
}

} // namespace

void installSystemComponents(const Machine& machine, RegistryStore& registry)
{
    const fs::path built = builtLibrary(ZRV_SCRIPTING_SHELL_LIBRARY);
    std::error_code ec;
    if (built.empty() || !fs::is_regular_file(built, ec)) {
        trace(QStringLiteral("the machine has no scripting shell: %1 is not built")
                  .arg(QString::fromStdString(built.string())));
        return;
    }
    const fs::path installed =
        machine.mapPath(QStringLiteral("%windir%\\system32\\") + QLatin1String(ScriptingShellFile));
    copyWhenDifferent(built, installed);
    registry.transaction([&] {
        writeServerRegistration(registry, scriptingShellServer(), machine.windowsPath(installed));
    });
}

} // namespace zrv
