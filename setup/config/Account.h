#pragma once

#include <QString>

namespace zrv::setup {

// The account that the wizard signs up or proves, and installs for.
struct Account
{
    QString accountType;     // "FREE" or "PREMIUM", from the dictionary's mail domain
    QString country;         // from the account cookie
    qint16 payingOption = 0; // from the account cookie; 0 for an account without paid options
    QString userName;        // the address's local part
    QString passUser;
    QString emailUser;
    QString emailDomain;
    QString serveurWEBDAV; // "@" + the account's mail host
};

} // namespace zrv::setup
