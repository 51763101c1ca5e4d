#pragma once

#include "config/Account.h"
#include "config/InstallTarget.h"
#include "config/Message.h"
#include "config/WizardLanguage.h"

#include <QString>

namespace zrv::setup {

// How Next on the e-mail page ended.
struct SignInResult
{
    enum class End {
        Stay,       // the page stays for another try
        Proceed,    // the account is proven and its dictionary loaded: the wizard goes on
        EndProgram, // the descriptor's lookup asked for the end of the program
    };
    End end = End::Stay;
    Messages messages; // for the page to show, in order, whatever the end
};

// Next on the e-mail page: the connection, the typed address and password, the mail
// domain that the dictionary gives for the address, the account check against its
// server, then the dictionary of the account's type, which replaces the loaded one
// only once it has loaded (so that the pages keep their texts when it does not).
// The account, the release type and the dictionary are set as they are learned.
// page names the page in the ids of the messages.
SignInResult signIn(const QString& typedAddress, const QString& password, Account& account,
                    WizardLanguage& words, InstallTarget& target, const QString& page);

} // namespace zrv::setup
