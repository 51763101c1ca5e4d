/*
 * Looks up and records programs in the App Paths key of HKEY_LOCAL_MACHINE. registeredProgram
 * turns a bare name into a key below it and returns that key's unnamed REG_SZ or REG_EXPAND_SZ
 * value, unquoted and environment-expanded. registerProgram writes that value, creating the key
 * when it is missing.
 */
#include "shell/AppPaths.h"

#include "machine/Machine.h"
#include "registry/RegistryStore.h"

namespace zrv {
namespace {

const QString AppPathsKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\");

// A name that could reach another key, or a path or a URL, is no program name.
bool isBareFileName(const QString& name)
{
    static const QString notInNames = QStringLiteral("\\/:*?\"<>|");
    // A "..", a separator or a control character would let the name reach another key or name a
    // path or URL, so "..\x" or "a/b" is refused.
    if (name.trimmed().isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || notInNames.contains(c))
            return false;
    }
    return true;
}

QString unquoted(QString text)
{
    text = text.trimmed();
    // Only quotes enclosing the whole text are taken off, so "\"C:\a b\x.exe\"" gives C:\a
    // b\x.exe, while a lone "\"" stays as it is.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    return text;
}

} // namespace

QString registeredProgram(const QString& name)
{
    if (!isBareFileName(name))
        return {};
    // A name with any dot is taken as already having its extension, so "msimn" looks up msimn.exe
    // and "setup.old" stays as it is.
    const QString fileName = name.contains(u'.') ? name : name + QStringLiteral(".exe");
    Machine& machine = Machine::current();
    RegValue value;
    if (machine.registry().queryValue(HKEY_LOCAL_MACHINE, AppPathsKey + fileName, QString(),
                                      value) != ERROR_SUCCESS ||
        (value.type != REG_SZ && value.type != REG_EXPAND_SZ))
        return {};
    return machine.expandEnvironment(unquoted(value.text()));
}

long registerProgram(RegistryStore& registry, const QString& fileName, const QString& windowsPath)
{
    return registry.createKeyAndSetValue(HKEY_LOCAL_MACHINE, AppPathsKey + fileName,
                                         RegValue::string(QString(), windowsPath));
}

} // namespace zrv
