#include "config/BrandProfile.h"

namespace zrv::setup {

const QList<BrandProfile>& brandProfiles()
{
    static const QList<BrandProfile> profiles = {
        {QStringLiteral("dutch"), 1043, 0, QStringLiteral("Dutch"), QStringLiteral("ZORVA"),
         QStringLiteral("Zorva Inside"), QStringLiteral("secure.mail")},
        {QStringLiteral("english"), 1033, 1, QStringLiteral("English"), QStringLiteral("ZORVA"),
         QStringLiteral("Zorva Inside"), QStringLiteral("secure.mail")},
        {QStringLiteral("french"), 1036, 2, QStringLiteral("French"), QStringLiteral("QUIL"),
         QStringLiteral("QuilMail Inside"), QStringLiteral("secure")},
        {QStringLiteral("german"), 1031, 3, QStringLiteral("German"), QStringLiteral("ZORVA"),
         QStringLiteral("Zorva Inside"), QStringLiteral("secure.mail")},
        {QStringLiteral("italian"), 1040, 4, QStringLiteral("Italian"), QStringLiteral("ZORVA"),
         QStringLiteral("Zorva Inside"), QStringLiteral("secure.mail")},
        {QStringLiteral("spanish"), 3082, 5, QStringLiteral("Spanish"), QStringLiteral("ZORVA"),
         QStringLiteral("Zorva Inside"), QStringLiteral("secure.mail")},
        {QStringLiteral("swedish"), 1053, 6, QStringLiteral("Swedish"), QStringLiteral("FJORN"),
         QStringLiteral("Fjorn Inside"), QStringLiteral("secure.mail")},
    };
    return profiles;
}

const BrandProfile& brandProfileOfLcid(int lcid)
{
    for (const BrandProfile& profile : brandProfiles())
        if (profile.lcid == lcid)
            return profile;
    return brandProfiles()[1];
}

const BrandProfile& brandProfileOf(const QString& language)
{
    for (const BrandProfile& profile : brandProfiles())
        if (profile.language == language)
            return profile;
    return brandProfiles()[1];
}

} // namespace zrv::setup
