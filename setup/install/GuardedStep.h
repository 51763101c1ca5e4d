#pragma once

#include "install/Installation.h"

#include <QString>
#include <functional>

namespace zrv::setup {

// Runs one step of the install run. A step that fails (throws) is traced and logged with
// its name and what went wrong, kept by its kind (Installation::runStep), and the run
// goes on with the next; true when it ended normally. A run that was asked to stop
// stops here, before the step (RunCancelled).
bool runGuarded(const QString& step, const std::function<void()>& action,
                StepKind kind = StepKind::Required);

} // namespace zrv::setup
