/*
 * Checks for a stop request, then hands the step to the installation's runStep, so cancellation
 * lands between steps.
 */
#include "install/GuardedStep.h"

#include "install/RunCancellation.h"

namespace zrv::setup {

bool runGuarded(const QString& step, const std::function<void()>& action, StepKind kind)
{
    stopIfCancelled();
    return Installation::instance().runStep(step, kind, action);
}

} // namespace zrv::setup
