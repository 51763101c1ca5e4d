#pragma once

#include "registry/RegistryStore.h"

#include <QStringList>
#include <QTextStream>

namespace zrv::tools {

class RegArguments;

// "reg query|add|delete|export|import ...", printing what the platform's reg command
// prints. Each method returns the exit code; failures throw ToolError.
class RegCommand
{
public:
    RegCommand(RegistryStore& store, QTextStream& out) : m_store(store), m_out(out) {}

    int run(const QStringList& arguments); // the words after "reg"

private:
    int query(const QStringList& arguments);
    int add(const QStringList& arguments);
    int remove(const QStringList& arguments);
    int exportKey(const QStringList& arguments);
    int importFile(const QStringList& arguments);

    void printTree(std::uint32_t root, const QString& path, const QString& fullName, bool recurse,
                   bool top);
    int printMatches(std::uint32_t root, const QString& path, const QString& fullName,
                     const QString& name);
    void printValue(const RegValue& value);
    int succeeded();
    // Throws the reg command's message for a failed registry call.
    void check(long status) const;

    RegistryStore& m_store;
    QTextStream& m_out;
};

} // namespace zrv::tools
