#pragma once

#include "config/Message.h"
#include "config/WizardLanguage.h"

#include <QString>

namespace zrv::setup {

// What the account check found.
struct AccountCheckResult
{
    bool proven = false;
    // Of a proven account, from its cookie.
    QString country;
    qint16 payingOption = 0;
    // For the page to show (ids "Frmsignup.<dictionary key>", worded by words).
    Messages messages;
};

// Proves the account with one authenticated PROPFIND of its folder under baseUrl
// ("http://webdav.DOMAIN/"). It is proven by a 207 with the account cookie. 201 and
// 404 are refusals without a word; any other answer, a 207 without a usable cookie, or
// no answer at all come with a message. The password only answers the server's
// challenge.
AccountCheckResult checkAccount(const QString& emailAddress, const QString& password,
                                const QString& baseUrl, const WizardLanguage& words);

} // namespace zrv::setup
