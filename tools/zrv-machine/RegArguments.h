#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace zrv::tools {

// The arguments of one reg command: positional words and switches ("/v NAME", "/f"),
// switches written with "/" or "-" in any letter case (a word with a further "/" is a
// host path, not a switch). Throws ToolError on a switch
// the command does not know, a missing switch value, or a repeated switch.
class RegArguments
{
public:
    RegArguments(const QStringList& arguments, const QStringList& flags, const QStringList& valued);

    const QStringList& positional() const { return m_positional; }
    bool has(const QString& name) const { return m_switches.contains(name); }
    QString value(const QString& name) const { return m_switches.value(name); }

private:
    QStringList m_positional;
    QHash<QString, QString> m_switches; // lower-case name without the "/" -> value
};

} // namespace zrv::tools
