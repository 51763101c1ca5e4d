/*
 * Holds one record per process, built on first use, and a trace that flags the record before it
 * writes.
 */
#include "config/WizardState.h"

#include "machine/Debug.h"

namespace zrv::setup {

WizardState& WizardState::instance()
{
    static WizardState state;
    return state;
}

void trace(const QString& message)
{
    WizardState::instance().debugFlag = true;
    zrv::trace(message);
}

} // namespace zrv::setup
