/*
 * Runs an action and turns any std::exception it throws into a traced line and a returned reason;
 * on success it returns nothing.
 */
#include "install/TracedCall.h"

#include "machine/Debug.h"

#include <exception>

namespace zrv::setup {

std::optional<QString> failureOf(const QString& what, const std::function<void()>& action)
{
    try {
        action();
        return std::nullopt;
    } catch (const std::exception& e) {
        const QString why = QString::fromUtf8(e.what());
        trace(what + QStringLiteral(": ") + why);
        return why;
    }
}

} // namespace zrv::setup
