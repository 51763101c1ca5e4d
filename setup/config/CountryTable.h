#pragma once

#include "config/Account.h"

#include <QString>

namespace zrv::setup {

// The country code of one token of the account cookie ("uk" when nothing matches).
QString getCountryCode(const QString& token);

// The account's display name from its country and account type.
QString getAccountFriendlyName(const Account& account);

// The premium-mail host of the account's country, with the service's port; empty for
// a country the table does not know.
QString getPremiumHost(const Account& account);

} // namespace zrv::setup
