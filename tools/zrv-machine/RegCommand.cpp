#include "RegCommand.h"

#include "RegArguments.h"
#include "RegDataText.h"
#include "ToolError.h"
#include "registry/RegFile.h"

#include <QFile>
#include <filesystem>

namespace zrv::tools {
namespace {

const QString kNotFound =
    QStringLiteral("The system was unable to find the specified registry key or value.");

[[noreturn]] void invalidSyntax(const QString& detail)
{
    throw ToolError(QStringLiteral("Invalid syntax. ") + detail);
}

// The key of the first positional argument, its path without a trailing "\".
KeyPath keyArgument(const RegArguments& arguments, qsizetype positionalCount)
{
    if (arguments.positional().size() != positionalCount)
        invalidSyntax(QStringLiteral("Wrong number of arguments."));
    KeyPath key;
    if (!KeyPath::parse(arguments.positional().first(), key))
        throw ToolError(QStringLiteral("Invalid key name."));
    if (key.path.endsWith(u'\\'))
        key.path.chop(1);
    return key;
}

QString childPath(const QString& path, const QString& child)
{
    return path.isEmpty() ? child : path + u'\\' + child;
}

// At most one of the switches that name the value(s) to work on.
void requireOneOf(const RegArguments& arguments, const QStringList& names)
{
    if (std::count_if(names.begin(), names.end(),
                      [&](const QString& n) { return arguments.has(n); }) > 1)
        invalidSyntax(
            QStringLiteral("Use only one of /%1.").arg(names.join(QStringLiteral(", /"))));
}

std::filesystem::path hostPath(const QString& text)
{
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

} // namespace

void RegCommand::check(long status) const
{
    switch (status) {
    case ERROR_SUCCESS:
        return;
    case ERROR_FILE_NOT_FOUND:
        throw ToolError(kNotFound);
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_HANDLE:
        throw ToolError(QStringLiteral("Invalid key name."));
    case ERROR_ACCESS_DENIED:
        throw ToolError(m_store.isMachineHiveReadOnly()
                            ? QStringLiteral("Access is denied. The machine is a standard user's "
                                             "(machine.ini: [User] Rights=standard), so "
                                             "HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT are "
                                             "read-only.")
                            : QStringLiteral("Access is denied."));
    case ERROR_INVALID_PARAMETER:
        throw ToolError(
            QStringLiteral("The name is too long or too deep: %1.").arg(RegistryLimits::text()));
    default:
        throw ToolError(QStringLiteral("The registry refused it (status %1).").arg(status));
    }
}

int RegCommand::run(const QStringList& arguments)
{
    const QString operation = arguments.value(0).toLower();
    const QStringList rest = arguments.mid(1);
    if (operation == u"query")
        return query(rest);
    if (operation == u"add")
        return add(rest);
    if (operation == u"delete")
        return remove(rest);
    if (operation == u"export")
        return exportKey(rest);
    if (operation == u"import")
        return importFile(rest);
    invalidSyntax(QStringLiteral("Use reg query, add, delete, export or import."));
}

int RegCommand::query(const QStringList& arguments)
{
    const RegArguments args(arguments, {"ve", "s"}, {"v"});
    const KeyPath key = keyArgument(args, 1);
    requireOneOf(args, {"v", "ve"});
    check(m_store.openKey(key.root, key.path));
    if (!args.has("v") && !args.has("ve")) {
        m_out << '\n';
        printTree(key.root, key.path, key.fullName(), args.has("s"), true);
        return 0;
    }
    const QString name = args.value("v");
    if (args.has("s")) {
        const int matches = printMatches(key.root, key.path, key.fullName(), name);
        if (matches == 0)
            throw ToolError(kNotFound);
        m_out << "End of search: " << matches << " match(es) found.\n";
        return 0;
    }
    RegValue value;
    const long status = m_store.queryValue(key.root, key.path, name, value);
    if (status == ERROR_FILE_NOT_FOUND && args.has("ve")) {
        m_out << '\n' << key.fullName() << "\n    (Default)    REG_SZ    (value not set)\n\n";
        return 0;
    }
    check(status);
    m_out << '\n' << key.fullName() << '\n';
    printValue(value);
    m_out << '\n';
    return 0;
}

// A key's line, values and a blank line when it has values or is a subkey reached by
// /s; without /s its subkeys' names follow.
void RegCommand::printTree(std::uint32_t root, const QString& path, const QString& fullName,
                           bool recurse, bool top)
{
    QList<RegValue> values;
    QStringList subkeys;
    check(m_store.enumValues(root, path, values));
    check(m_store.enumKeys(root, path, subkeys));
    if (!values.isEmpty() || !top) {
        m_out << fullName << '\n';
        for (const RegValue& value : values)
            printValue(value);
        m_out << '\n';
    }
    for (const QString& subkey : subkeys) {
        if (recurse)
            printTree(root, childPath(path, subkey), fullName + u'\\' + subkey, true, false);
        else
            m_out << fullName << '\\' << subkey << '\n';
    }
    if (!recurse && !subkeys.isEmpty())
        m_out << '\n';
}

int RegCommand::printMatches(std::uint32_t root, const QString& path, const QString& fullName,
                             const QString& name)
{
    int matches = 0;
    RegValue value;
    if (m_store.queryValue(root, path, name, value) == ERROR_SUCCESS) {
        m_out << '\n' << fullName << '\n';
        printValue(value);
        ++matches;
    }
    QStringList subkeys;
    check(m_store.enumKeys(root, path, subkeys));
    for (const QString& subkey : subkeys)
        matches += printMatches(root, childPath(path, subkey), fullName + u'\\' + subkey, name);
    return matches;
}

void RegCommand::printValue(const RegValue& value)
{
    m_out << "    " << (value.name.isEmpty() ? QStringLiteral("(Default)") : value.name) << "    "
          << RegDataText::typeName(value.type) << "    " << RegDataText::queryData(value) << '\n';
}

int RegCommand::add(const QStringList& arguments)
{
    const RegArguments args(arguments, {"ve", "f"}, {"v", "t", "d", "s"});
    const KeyPath key = keyArgument(args, 1);
    requireOneOf(args, {"v", "ve"});
    if (!args.has("v") && !args.has("ve") && !args.has("t") && !args.has("d")) {
        check(m_store.createKey(key.root, key.path));
        return succeeded();
    }
    const QString typeName = args.has("t") ? args.value("t") : QStringLiteral("REG_SZ");
    const std::optional<std::uint32_t> type = RegDataText::typeOf(typeName);
    if (!type)
        invalidSyntax(QStringLiteral("Unknown type %1.").arg(typeName));
    if (args.has("s") && (*type != REG_MULTI_SZ || args.value("s").isEmpty()))
        invalidSyntax(QStringLiteral("/s takes a separator, for REG_MULTI_SZ only."));
    const QString separator = args.has("s") ? args.value("s") : QStringLiteral("\\0");
    const RegValue value = RegDataText::parse(args.value("v"), *type, args.value("d"), separator);
    m_store.transaction([&] {
        RegValue existing;
        // The tool never asks, so an existing value needs /f to be replaced.
        if (!args.has("f") &&
            m_store.queryValue(key.root, key.path, value.name, existing) == ERROR_SUCCESS)
            throw ToolError(QStringLiteral("The value exists; add /f to overwrite it."));
        check(m_store.createKeyAndSetValue(key.root, key.path, value));
    });
    return succeeded();
}

int RegCommand::remove(const QStringList& arguments)
{
    const RegArguments args(arguments, {"ve", "va", "f"}, {"v"});
    const KeyPath key = keyArgument(args, 1);
    requireOneOf(args, {"v", "ve", "va"});
    if (!args.has("f"))
        throw ToolError(QStringLiteral("Add /f to delete; this tool does not ask."));
    if (args.has("va")) {
        m_store.transaction([&] {
            QList<RegValue> values;
            check(m_store.enumValues(key.root, key.path, values));
            for (const RegValue& value : values)
                check(m_store.deleteValue(key.root, key.path, value.name));
        });
    } else if (args.has("v") || args.has("ve")) {
        check(m_store.deleteValue(key.root, key.path, args.value("v")));
    } else {
        if (key.path.isEmpty())
            throw ToolError(QStringLiteral("A root key cannot be deleted."));
        check(m_store.deleteTree(key.root, key.path));
    }
    return succeeded();
}

int RegCommand::exportKey(const QStringList& arguments)
{
    const RegArguments args(arguments, {"y", "utf8"}, {});
    const KeyPath key = keyArgument(args, 2);
    const std::filesystem::path file = hostPath(args.positional()[1]);
    if (!args.has("y") && std::filesystem::exists(file))
        throw ToolError(QStringLiteral("The file exists; add /y to overwrite it."));
    check(m_store.openKey(key.root, key.path));
    RegFile::exportKey(m_store, key, file,
                       args.has("utf8") ? RegFile::Encoding::Utf8 : RegFile::Encoding::Utf16);
    return succeeded();
}

int RegCommand::importFile(const QStringList& arguments)
{
    const RegArguments args(arguments, {}, {});
    if (args.positional().size() != 1)
        invalidSyntax(QStringLiteral("Wrong number of arguments."));
    RegFile::importFile(m_store, hostPath(args.positional().first()));
    return succeeded();
}

int RegCommand::succeeded()
{
    m_out << "The operation completed successfully.\n";
    return 0;
}

} // namespace zrv::tools
