#pragma once

#include "config/Account.h"
#include "config/InstallTarget.h"
#include "config/Message.h"
#include "config/WizardLanguage.h"

#include <optional>

namespace zrv::setup {

// Writes the account's address and password as credential texts, then the account's
// servers and the release type, under the product's key. With an empty address or
// password it writes nothing and answers the dictionary's "msgEmailError" for the page
// to show.
std::optional<Message> storeCredentials(const Account& account, const InstallTarget& target,
                                        const WizardLanguage& words);

} // namespace zrv::setup
