#pragma once

#include "config/Account.h"
#include "config/InstallTarget.h"
#include "config/Message.h"
#include "config/WizardLanguage.h"

namespace zrv::setup {

// What the install run reads of the wizard, and the install target whose folder it
// chooses. While the run works on its own thread these are the run's; the pages read
// them again once it has ended. tell shows a message as the run goes.
struct InstallParts
{
    const Account& account;
    const WizardLanguage& words;
    InstallTarget& target;
    MessageSink tell;
};

} // namespace zrv::setup
