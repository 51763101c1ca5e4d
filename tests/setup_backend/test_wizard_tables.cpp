/*
 * Checks the wizard's lookup tables: the country code a token yields, the account's friendly name
 * by country and type, and the premium host with the service port. It also checks the brand
 * profiles by list place and language, and how a service URL is assembled. setServiceProfile
 * changes a global profile, so the premium host test sets the defaults again at its end.
 */
#include "config/BrandProfile.h"
#include "config/CountryTable.h"
#include "config/ServiceProfileSetting.h"

#include <gtest/gtest.h>

namespace zrv::test {
namespace {

TEST(CountryCode, LastHitWins)
{
    // The cases show that matching ignores case, that fr maps to quilmail and fjorn to se, and
    // that a token with no known code, or an empty one, gives uk; when a token holds several
    // codes, the one checked last wins.
    const std::pair<const char*, const char*> cases[] = {
        {"se", "se"},
        {"fjorn", "se"},
        {"fr", "quilmail"},
        {"QuilMail", "quilmail"},
        {"xyz", "uk"},
        {"", "uk"},
        {"de", "de"},
        {"dees", "es"},
        {"nl", "nl"},
        {"UK", "uk"},
        {"it", "it"},
        {"at", "at"},
        // "at" comes last: a token holding it wins over every other.
        {"deat", "at"},
        {"1a2b3c4d5e6f7a8b", "uk"},
    };
    for (const auto& [token, code] : cases)
        EXPECT_EQ(setup::getCountryCode(QString::fromLatin1(token)), QString::fromLatin1(code))
            << token;
}

TEST(AccountFriendlyName, FollowsCountryAndType)
{
    struct Case
    {
        const char* country;
        const char* type;
        const char* name;
    };
    const Case cases[] = {
        {"uk", "FREE", "ZorvaMailUK"},
        {"uk", "PREMIUM", "Zorva PremiumMailUK"},
        {"de", "FREE", "ZorvaMailDE"},
        {"at", "PREMIUM", "Zorva PremiumMailAT"},
        {"se", "FREE", "Fjorn"},
        {"se", "PREMIUM", "Fjorn PremiumMail"},
        {"quilmail", "FREE", "QuilMail"},
        {"quilmail", "PREMIUM", "QuilMail Premium"},
        // Anything but exactly "FREE" is premium.
        {"nl", "free", "Zorva PremiumMailNL"},
    };
    // One Account is reused, and each case sets both fields the name depends on.
    setup::Account state;
    for (const Case& c : cases) {
        state.country = QString::fromLatin1(c.country);
        state.accountType = QString::fromLatin1(c.type);
        EXPECT_EQ(setup::getAccountFriendlyName(state), QString::fromLatin1(c.name))
            << c.country << c.type;
    }
}

TEST(PremiumHost, IsTheCountrysHostWithTheServicePort)
{
    ServiceProfile profile = ServiceProfile::defaults();
    profile.setPort(8123);
    setup::setServiceProfile(profile);
    setup::Account state;
    // Each country the profile lists gets its premium host followed by the profile's port, here
    // :8123.
    for (const QString& country : ServiceProfile::countries()) {
        state.country = country;
        EXPECT_EQ(setup::getPremiumHost(state),
                  profile.premiumHost(country) + QStringLiteral(":8123"));
        EXPECT_TRUE(setup::getPremiumHost(state).startsWith(QLatin1String("premiummail.")))
            << qPrintable(country);
    }
    state.country = QStringLiteral("fr");
    // fr has no premium host, and gets an empty string rather than a bare port.
    EXPECT_EQ(setup::getPremiumHost(state), QString());
    // Country lookup ignores case: SE finds the se host.
    state.country = QStringLiteral("SE");
    EXPECT_EQ(setup::getPremiumHost(state),
              profile.premiumHost(QStringLiteral("se")) + QStringLiteral(":8123"));
    setup::setServiceProfile(ServiceProfile::defaults());
}

TEST(BrandProfile, LanguageFixesBrandAndListPlace)
{
    const char* brands[] = {"ZORVA", "ZORVA", "QUIL", "ZORVA", "ZORVA", "ZORVA", "FJORN"};
    const auto& profiles = setup::brandProfiles();
    ASSERT_EQ(profiles.size(), 7);
    for (int i = 0; i < profiles.size(); ++i) {
        // The list place equals the index, and each profile's lcid leads back to that profile's
        // language.
        EXPECT_EQ(profiles[i].comboIndex, i);
        EXPECT_EQ(profiles[i].brand, QString::fromLatin1(brands[i]));
        EXPECT_EQ(setup::brandProfileOfLcid(profiles[i].lcid).language, profiles[i].language);
    }
    EXPECT_EQ(setup::brandProfileOfLcid(1034).language, QStringLiteral("english"));
    EXPECT_EQ(setup::brandProfileOf(QStringLiteral("french")).freeSignupHostLabel,
              QStringLiteral("secure"));
}

TEST(ServiceUrl, PlatformLabelSuffixPath)
{
    setup::InstallTarget target;
    target.platform = QStringLiteral("beta.");
    setup::WizardLanguage language;
    language.domainSuffix = QStringLiteral(".zorva.de.localhost:8480");
    EXPECT_EQ(
        setup::serviceUrl(target, language, QStringLiteral("secure.premiummail"),
                          QStringLiteral("/services/x.jsp")),
        QStringLiteral("https://beta.secure.premiummail.zorva.de.localhost:8480/services/x.jsp"));
}

} // namespace
} // namespace zrv::test
