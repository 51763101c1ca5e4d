/*
 * Turns install operations into JSON journal records and back, undoes them on a machine, and
 * renders them as log lines. fromJson checks the kind, target, registry values and backup names,
 * and throws InstallJournalError through damaged on anything it cannot read. undo maps Windows
 * paths to host paths, or splits key names into a root and a path for the machine's registry, and
 * treats an already missing target as done. describe prints values through shown, which hides
 * those whose names look secret.
 */
#include "machine/InstallOperation.h"

#include "machine/Machine.h"
#include "machine/WholeFile.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <system_error>

namespace fs = std::filesystem;

namespace zrv {
namespace {

using Kind = InstallOperation::Kind;

// toJson indexes this by the enum's value, so the rows must stay in the enum's order; fromJson
// searches it by name, so any name not listed here is rejected as an unknown kind.
constexpr std::array<std::pair<Kind, const char*>, 6> KindNames{{
    {Kind::FileWrite, "file-write"},
    {Kind::FolderCreate, "folder-create"},
    {Kind::KeyCreate, "key-create"},
    {Kind::ValueWrite, "value-write"},
    {Kind::TreeDelete, "tree-delete"},
    {Kind::ProcessStart, "process-start"},
}};

// Every reading failure goes through here, so callers such as compactJournal can catch one error
// type and treat the journal as damaged.
[[noreturn]] void damaged(const QString& why)
{
    throw InstallJournalError("unreadable operation: " + why.toStdString());
}

QJsonObject valueToJson(const RegValue& value)
{
    return {{QStringLiteral("name"), value.name},
            {QStringLiteral("type"), static_cast<qint64>(value.type)},
            {QStringLiteral("data"), QString::fromLatin1(value.data.toBase64())}};
}

RegValue valueFromJson(const QJsonValue& json)
{
    const QJsonObject object = json.toObject();
    const QJsonValue type = object.value(QStringLiteral("type"));
    if (!object.value(QStringLiteral("name")).isString() || !type.isDouble() ||
        !object.value(QStringLiteral("data")).isString())
        damaged(QStringLiteral("a registry value lacks its name, type or data"));
    // AbortOnBase64DecodingErrors makes corrupted text fail instead of decoding to partial bytes,
    // and the check below turns that failure into a damaged record.
    const auto data =
        QByteArray::fromBase64Encoding(object.value(QStringLiteral("data")).toString().toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!data)
        damaged(QStringLiteral("a registry value's data is not Base64"));
    return {object.value(QStringLiteral("name")).toString(),
            static_cast<std::uint32_t>(type.toInteger()), *data};
}

std::optional<RegValue> optionalValue(const QJsonObject& record, const QString& field)
{
    // An absent field means the value did not exist before the change, which undo turns into
    // deleting the value.
    if (!record.contains(field))
        return std::nullopt;
    return valueFromJson(record.value(field));
}

KeyPath keyPath(const QString& fullName)
{
    KeyPath key;
    if (!KeyPath::parse(fullName, key))
        damaged(QStringLiteral("%1 is not a registry key").arg(fullName));
    return key;
}

void require(long status, const QString& what)
{
    // ERROR_FILE_NOT_FOUND counts as success so that undo can be repeated: deleting a key that a
    // first undo already removed reports not found and passes.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        throw std::runtime_error(
            QStringLiteral("%1 failed with status %2").arg(what).arg(status).toStdString());
}

QString joined(const QString& path, const QStringList& names)
{
    // For example, path "Software\A" with names {"B", "C"} gives "Software\A\B\C"; empty names
    // leave the path unchanged.
    QStringList parts{path};
    parts += names;
    return parts.join(u'\\');
}

// Credential texts, passwords and keys stay out of the log.
bool mayBeSecret(const QString& valueName)
{
    // The pattern matches anywhere in the name, regardless of case, so "Password" and "UserName"
    // are hidden, and so is "KeyboardLayout".
    static const QRegularExpression secret(
        QStringLiteral("pass|pwd|user|cred|secret|key|token|cookie"),
        QRegularExpression::CaseInsensitiveOption);
    return secret.match(valueName).hasMatch();
}

QString typeName(std::uint32_t type)
{
    switch (type) {
    case REG_SZ:
        return QStringLiteral("REG_SZ");
    case REG_EXPAND_SZ:
        return QStringLiteral("REG_EXPAND_SZ");
    case REG_BINARY:
        return QStringLiteral("REG_BINARY");
    case REG_DWORD:
        return QStringLiteral("REG_DWORD");
    case REG_MULTI_SZ:
        return QStringLiteral("REG_MULTI_SZ");
    case REG_QWORD:
        return QStringLiteral("REG_QWORD");
    default:
        return QStringLiteral("type %1").arg(type);
    }
}

QString shown(const std::optional<RegValue>& value)
{
    if (!value)
        return QStringLiteral("absent");
    // The secrecy check comes first, so neither the number nor the text of a hidden value reaches
    // the log; only its type is shown.
    if (mayBeSecret(value->name))
        return QStringLiteral("%1 (hidden)").arg(typeName(value->type));
    // A DWORD is shown as a number only when its data is exactly four bytes; any other size falls
    // through to the byte count below.
    if (value->type == REG_DWORD && value->data.size() == 4)
        return QStringLiteral("REG_DWORD %1").arg(value->number());
    if (value->type == REG_SZ || value->type == REG_EXPAND_SZ)
        return QStringLiteral("%1 \"%2\"").arg(typeName(value->type), value->text().left(200));
    return QStringLiteral("%1, %2 bytes").arg(typeName(value->type)).arg(value->data.size());
}

void restoreFile(const fs::path& backup, const fs::path& target)
{
    // The backup is read whole before the target is touched, so a missing backup throws and leaves
    // the target as it is.
    QFile old(QString::fromStdString(backup.string()));
    if (!old.open(QIODevice::ReadOnly))
        throw std::runtime_error("the old bytes of " + target.string() +
                                 " are missing: " + backup.string());
    const QByteArray bytes = old.readAll();
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (const QString reason = writeWholeFile(target, bytes); !reason.isEmpty())
        throw std::runtime_error("cannot restore " + target.string() + ": " + reason.toStdString());
}

} // namespace

QJsonObject InstallOperation::toJson() const
{
    QJsonObject record{
        {QStringLiteral("kind"), QLatin1String(KindNames[static_cast<int>(kind)].second)},
        {QStringLiteral("target"), target}};
    if (kind == Kind::ValueWrite) {
        record.insert(QStringLiteral("value"), valueName);
        if (oldValue)
            record.insert(QStringLiteral("old"), valueToJson(*oldValue));
    }
    if (!backup.isEmpty())
        record.insert(QStringLiteral("backup"), backup);
    // Each deleted key is stored with its names below the target and its values, in oldTree's
    // order, which is the order undo recreates them in.
    if (kind == Kind::TreeDelete) {
        QJsonArray keys;
        for (const RegistryTreeKey& key : oldTree) {
            QJsonArray values;
            for (const RegValue& value : key.values)
                values.append(valueToJson(value));
            keys.append(
                QJsonObject{{QStringLiteral("names"), QJsonArray::fromStringList(key.names)},
                            {QStringLiteral("values"), values}});
        }
        record.insert(QStringLiteral("tree"), keys);
    }
    return record;
}

InstallOperation InstallOperation::fromJson(const QJsonObject& record)
{
    InstallOperation operation;
    const QString kind = record.value(QStringLiteral("kind")).toString();
    const auto found = std::find_if(KindNames.begin(), KindNames.end(), [&kind](const auto& entry) {
        return kind == QLatin1String(entry.second);
    });
    if (found == KindNames.end())
        damaged(QStringLiteral("unknown kind \"%1\"").arg(kind));
    operation.kind = found->first;
    if (!record.value(QStringLiteral("target")).isString())
        damaged(QStringLiteral("no target"));
    operation.target = record.value(QStringLiteral("target")).toString();
    operation.valueName = record.value(QStringLiteral("value")).toString();
    operation.oldValue = optionalValue(record, QStringLiteral("old"));
    operation.backup = record.value(QStringLiteral("backup")).toString();
    // undo joins a backup name to the backup folder, so a slash or a leading dot (as in "..")
    // could point outside it; such a record counts as damaged.
    if (operation.backup.contains(u'/') || operation.backup.startsWith(u'.'))
        damaged(QStringLiteral("a backup name leaves its folder"));
    for (const QJsonValue& key : record.value(QStringLiteral("tree")).toArray()) {
        RegistryTreeKey treeKey;
        for (const QJsonValue& name : key.toObject().value(QStringLiteral("names")).toArray())
            treeKey.names.append(name.toString());
        for (const QJsonValue& value : key.toObject().value(QStringLiteral("values")).toArray())
            treeKey.values.append(valueFromJson(value));
        operation.oldTree.append(treeKey);
    }
    // The parsed key is thrown away; the call only makes a malformed key name fail now, while
    // reading, and not halfway through an undo.
    if (operation.kind == Kind::KeyCreate || operation.kind == Kind::ValueWrite ||
        operation.kind == Kind::TreeDelete)
        keyPath(operation.target);
    return operation;
}

void InstallOperation::undo(Machine& machine, const fs::path& backupFolder) const
{
    std::error_code ec;
    switch (kind) {
    case Kind::FileWrite: {
        const fs::path host = machine.mapPath(target);
        // A replaced file gets its old bytes back, and a new file is removed unless a directory
        // now stands there. symlink_status looks at a link itself, so a link in the file's place
        // is removed, not followed.
        if (!backup.isEmpty())
            restoreFile(backupFolder / backup.toStdString(), host);
        else if (!fs::is_directory(fs::symlink_status(host, ec)))
            fs::remove(host, ec);
        break;
    }
    case Kind::FolderCreate:
        // Only an empty folder goes: what others put there since stays theirs.
        fs::remove(machine.mapPath(target), ec);
        break;
    case Kind::KeyCreate: {
        const KeyPath key = keyPath(target);
        require(machine.registry().deleteTree(key.root, key.path),
                QStringLiteral("deleting ") + target);
        break;
    }
    case Kind::ValueWrite: {
        const KeyPath key = keyPath(target);
        RegistryStore& registry = machine.registry();
        // A value that existed is written back with its old type and data, and its key is created
        // if it is gone; a value that did not exist is deleted.
        require(oldValue ? registry.createKeyAndSetValue(key.root, key.path, *oldValue)
                         : registry.deleteValue(key.root, key.path, valueName),
                QStringLiteral("restoring %1\\%2").arg(target, valueName));
        break;
    }
    case Kind::TreeDelete: {
        const KeyPath key = keyPath(target);
        RegistryStore& registry = machine.registry();
        for (const RegistryTreeKey& treeKey : oldTree) {
            const QString path = joined(key.path, treeKey.names);
            require(registry.createKey(key.root, path), QStringLiteral("restoring ") + target);
            for (const RegValue& value : treeKey.values)
                require(registry.setValue(key.root, path, value),
                        QStringLiteral("restoring ") + target);
        }
        break;
    }
    case Kind::ProcessStart:
        break;
    }
}

QString InstallOperation::describe() const
{
    switch (kind) {
    case Kind::FileWrite:
        return QStringLiteral("file %1: %2")
            .arg(target, backup.isEmpty() ? QStringLiteral("absent -> written")
                                          : QStringLiteral("replaced"));
    case Kind::FolderCreate:
        return QStringLiteral("folder %1: absent -> created").arg(target);
    case Kind::KeyCreate:
        return QStringLiteral("key %1: absent -> created").arg(target);
    case Kind::ValueWrite:
        // An empty value name is the key's default value, printed as (Default); an absent newValue
        // prints as deleted.
        return QStringLiteral("value %1\\%2: %3 -> %4")
            .arg(target, valueName.isEmpty() ? QStringLiteral("(Default)") : valueName,
                 shown(oldValue), newValue ? shown(newValue) : QStringLiteral("deleted"));
    case Kind::TreeDelete:
        return QStringLiteral("key %1: deleted with %2 keys").arg(target).arg(oldTree.size());
    case Kind::ProcessStart:
        return QStringLiteral("program started: %1").arg(target);
    }
    return {};
}

} // namespace zrv
