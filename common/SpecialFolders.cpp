/*
 * Looks up a special folder's path through the current machine and cuts it at its first zero
 * character; any exception gives empty text.
 */
#include "SpecialFolders.h"

#include "machine/Machine.h"

namespace zrv {

QString getFolderPath(std::int32_t id, std::int32_t flags)
{
    Q_UNUSED(flags);
    try {
        return trimAtNull(Machine::current().specialFolder(id));
    } catch (const std::exception&) {
        return {};
    }
}

QString trimAtNull(const QString& text)
{
    const qsizetype end = text.indexOf(QChar(0));
    return end < 0 ? text : text.left(end);
}

} // namespace zrv
