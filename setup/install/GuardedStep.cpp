#include "install/GuardedStep.h"

namespace zrv::setup {

bool runGuarded(const QString& step, const std::function<void()>& action, StepKind kind)
{
    return Installation::instance().runStep(step, kind, action);
}

} // namespace zrv::setup
