#pragma once

#include <QString>

namespace zrv::setup {

// Creates the Outlook Express HTTP-mail account of userName + typedDomainValue on the
// account's service domain (webdavDomainValue after its first "@"), unless an account
// of that address exists. The new account takes the number after the counter, or the
// next one no account holds, and the counter follows it; a counter with no number
// after it within 32 bits creates nothing.
void createMailAccount(const QString& userName, const QString& typedDomainValue,
                       const QString& webdavDomainValue);

// Whether an account of the store has this HTTP-mail user name (letter case counts).
// Every account key is looked at, whatever the counter says.
bool isAccountRegistered(const QString& accountAddress);

// The counter as an account number: 8 digits with leading zeros, more without padding.
QString accountNumberText();

} // namespace zrv::setup
