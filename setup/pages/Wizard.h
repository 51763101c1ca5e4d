#pragma once

#include "config/Account.h"
#include "config/InstallTarget.h"
#include "config/WizardLanguage.h"
#include "pages/PageFlow.h"

#include <memory>

namespace zrv::setup {

class StepsManager;

// One run of the wizard: what it learns as the pages go on, and the pages themselves.
// Each page is given the wizard and keeps the parts it uses.
class Wizard
{
public:
    Wizard() : flow(*this) {}
    Wizard(const Wizard&) = delete;
    Wizard& operator=(const Wizard&) = delete;

    Account account;
    WizardLanguage language;
    InstallTarget target;
    // The web sign-up under way, made by the offers page.
    std::shared_ptr<StepsManager> signUp;
    PageFlow flow;
};

} // namespace zrv::setup
