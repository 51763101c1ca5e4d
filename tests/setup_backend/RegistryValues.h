#pragma once

// The values of a registry key as the back end's tests compare them: name, type and
// content, in the key's order.

#include "machine/Machine.h"
#include "registry/RegistryStore.h"

#include <QList>
#include <QString>
#include <ostream>

namespace zrv::test {

struct StoredValue
{
    QString name;
    std::uint32_t type = REG_NONE;
    QString content; // the characters stored, terminating zero included, or the number in decimal

    bool operator==(const StoredValue&) const = default;
    friend void PrintTo(const StoredValue& v, std::ostream* out)
    {
        *out << '"' << v.name.toStdString() << "\" "
             << (v.type == REG_DWORD ? "REG_DWORD " : "REG_SZ ")
             << QString(v.content).replace(QChar(u'\0'), QLatin1String("\\0")).toStdString();
    }
};

inline StoredValue text(const char* name, const QString& content)
{
    return {QString::fromUtf8(name), REG_SZ, content + QChar(u'\0')};
}

inline StoredValue number(const char* name, std::uint32_t content)
{
    return {QString::fromUtf8(name), REG_DWORD, QString::number(content)};
}

// Empty for a missing key.
inline QList<StoredValue> storedValues(std::uint32_t root, const QString& key)
{
    QList<RegValue> values;
    Machine::current().registry().enumValues(root, key, values);
    QList<StoredValue> out;
    for (const RegValue& v : values)
        out.append(
            {v.name, v.type, v.type == REG_DWORD ? QString::number(v.number()) : v.characters()});
    return out;
}

inline bool keyExists(std::uint32_t root, const QString& key)
{
    return Machine::current().registry().openKey(root, key) == ERROR_SUCCESS;
}

} // namespace zrv::test
