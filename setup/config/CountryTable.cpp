#include "config/CountryTable.h"

#include "config/ServiceProfileSetting.h"

#include <array>
#include <utility>

namespace zrv::setup {

QString getCountryCode(const QString& token)
{
    // Every hit overwrites the one before: the last substring in this order wins.
    static const std::array<std::pair<const char*, const char*>, 10> tests = {{
        {"fr", "quilmail"},
        {"quilmail", "quilmail"},
        {"de", "de"},
        {"se", "se"},
        {"fjorn", "se"},
        {"nl", "nl"},
        {"uk", "uk"},
        {"it", "it"},
        {"es", "es"},
        {"at", "at"},
    }};
    const QString lower = token.toLower();
    QString result;
    for (const auto& [part, code] : tests)
        if (lower.contains(QLatin1String(part)))
            result = QLatin1String(code);
    return result.isEmpty() ? QStringLiteral("uk") : result;
}

QString getAccountFriendlyName(const Account& state)
{
    const bool free = state.accountType == QLatin1String("FREE");
    if (state.country == QLatin1String("se"))
        return free ? QStringLiteral("Fjorn") : QStringLiteral("Fjorn PremiumMail");
    if (state.country != QLatin1String("quilmail"))
        return (free ? QStringLiteral("ZorvaMail") : QStringLiteral("Zorva PremiumMail")) +
               state.country.toUpper();
    return free ? QStringLiteral("QuilMail") : QStringLiteral("QuilMail Premium");
}

QString getPremiumHost(const Account& account)
{
    // The profile holds a premium host for exactly the table's countries.
    return serviceProfile().premiumAuthority(account.country.toLower());
}

} // namespace zrv::setup
