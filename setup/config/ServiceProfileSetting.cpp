/*
 * Keeps one service profile for the process: the defaults, until setServiceProfile replaces them.
 * URLs are composed by plain concatenation, so each part must bring its own dots and slashes.
 */
#include "config/ServiceProfileSetting.h"

namespace zrv::setup {
namespace {

ServiceProfile& current()
{
    static ServiceProfile profile = ServiceProfile::defaults();
    return profile;
}

} // namespace

const ServiceProfile& serviceProfile()
{
    return current();
}

void setServiceProfile(const ServiceProfile& profile)
{
    current() = profile;
}

QString serviceUrl(const InstallTarget& target, const WizardLanguage& language,
                   const QString& hostLabel, const QString& path)
{
    return serviceProfile().urlStart() + target.platform + hostLabel + language.domainSuffix + path;
}

} // namespace zrv::setup
