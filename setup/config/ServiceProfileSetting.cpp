#include "config/ServiceProfileSetting.h"

#include "config/WizardState.h"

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

QString serviceUrl(const QString& hostLabel, const QString& path)
{
    const WizardState& state = WizardState::instance();
    return QStringLiteral("http://") + state.platform + hostLabel + state.domainSuffix + path;
}

} // namespace zrv::setup
