#pragma once

#include "ServiceProfile.h"
#include "config/InstallTarget.h"
#include "config/WizardLanguage.h"

namespace zrv::setup {

// The service profile the wizard composes its URLs from, read once at start
// (ZRV_PROFILE, else the built-in names).
const ServiceProfile& serviceProfile();
void setServiceProfile(const ServiceProfile& profile);

// The scheme + platform + host label + the language's domain suffix + path: every URL
// of the sign-up service.
QString serviceUrl(const InstallTarget& target, const WizardLanguage& language,
                   const QString& hostLabel, const QString& path);

} // namespace zrv::setup
