#pragma once

#include <QList>

namespace zrv::service {

// The accounts that a new account store starts with; README.md lists them with
// their passwords.
struct DemoAccount
{
    const char* address;
    const char* password;
    const char* country;
    int payingOption;
    bool base64Token;
};

const QList<DemoAccount>& demoAccounts();

} // namespace zrv::service
