#include "RegArguments.h"

#include "ToolError.h"

namespace zrv::tools {

RegArguments::RegArguments(const QStringList& arguments, const QStringList& flags,
                           const QStringList& valued)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        // "/tmp/x.reg" is a host path, not a switch.
        const bool isSwitch = (word.startsWith(u'/') || word.startsWith(u'-')) && word.size() > 1 &&
                              !word.mid(1).contains(u'/');
        if (!isSwitch) {
            m_positional.append(word);
            continue;
        }
        const QString name = word.mid(1).toLower();
        if (m_switches.contains(name))
            throw ToolError(QStringLiteral("Invalid syntax. %1 is given twice.").arg(word));
        if (flags.contains(name)) {
            m_switches.insert(name, QString());
        } else if (valued.contains(name)) {
            if (++i == arguments.size())
                throw ToolError(QStringLiteral("Invalid syntax. %1 needs a value.").arg(word));
            m_switches.insert(name, arguments[i]);
        } else {
            throw ToolError(QStringLiteral("Invalid syntax. Unknown switch %1.").arg(word));
        }
    }
}

} // namespace zrv::tools
