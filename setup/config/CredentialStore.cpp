#include "config/CredentialStore.h"

#include "config/CredentialText.h"
#include "config/ProductSettings.h"
#include "config/RegistryWrite.h"
#include "registry/RegistryStore.h"
#include "ui/MessageBox.h"

namespace zrv::setup {

std::optional<Message> storeCredentials(const Account& account, const InstallTarget& target,
                                        const WizardLanguage& words)
{
    if (account.emailUser.isEmpty() || account.passUser.isEmpty())
        return Message{QStringLiteral("frmSetup.emailError"),
                       words.dictionaryText(QStringLiteral("msgEmailError")), MsgBox::OkOnly,
                       QStringLiteral("Zorva Inside")};
    const auto write = [](const char* name, const QVariant& data) {
        writeValue(HKEY_CURRENT_USER, ProductKey, QLatin1String(name), data);
    };
    write("EmailUser", protectCredential(account.emailUser));
    write("PassUser", protectCredential(account.passUser));
    write("ShowInfo", 1);
    write("ServeurHTTP", target.serveurHTTP);
    write("TypeVersion", target.typeVersion);
    write("ServeurWEBDAV", account.serveurWEBDAV.mid(1));
    return std::nullopt;
}

} // namespace zrv::setup
