#include "install/GuardedStep.h"

#include "config/WizardState.h"

#include <exception>

namespace zrv::setup {

bool runGuarded(const QString& step, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        trace(QStringLiteral("install step \"%1\" failed: %2").arg(step, QString::fromUtf8(error.what())));
        return false;
    }
}

} // namespace zrv::setup
