#include "DemoAccounts.h"

namespace zrv::service {

const QList<DemoAccount>& demoAccounts()
{
    static const QList<DemoAccount> accounts = {
        {"anna@zorva.co.uk", "anna-free-2004", "uk", 0, false},
        {"ben@zorvamax.co.uk", "ben-max-2004", "uk", 1, true},
        {"clara@zorva.de", "clara-frei-2004", "de", 0, false},
        {"dieter@zorvamax.de", "dieter-max-2004", "de", 2, false},
        {"elise@quilmail.fr", "elise-libre-2004", "quilmail", 0, false},
        {"fabien@quilmailmax.fr", "fabien-max-2004", "quilmail", 1, true},
        {"greta@fjorn.se", "greta-fri-2004", "se", 0, false},
        {"hugo@fjornmax.se", "hugo-max-2004", "se", 1, false},
        {"ines@zorva.nl", "ines-gratis-2004", "nl", 0, false},
        {"luca@zorvamax.it", "luca-max-2004", "it", 2, false},
        {"marta@zorva.es", "marta-gratis-2004", "es", 0, false},
        {"noah@zorva.at", "noah-frei-2004", "at", 0, false},
    };
    return accounts;
}

} // namespace zrv::service
