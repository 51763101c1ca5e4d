#pragma once

#include <QString>

namespace zrv::setup {

// The country code of one token of the account cookie ("uk" when nothing matches).
QString getCountryCode(const QString& token);

// The account's display name from the wizard state's country and account type.
QString getAccountFriendlyName();

// The premium-mail host of the wizard state's country, with the service's port;
// empty for a country the table does not know.
QString getPremiumHost();

} // namespace zrv::setup
