#include "config/CredentialStore.h"

#include "config/CredentialText.h"
#include "config/DictionaryText.h"
#include "config/ProductSettings.h"
#include "config/RegistryWrite.h"
#include "config/WizardState.h"
#include "registry/RegistryStore.h"
#include "ui/MessageBox.h"

namespace zrv::setup {

bool storeCredentials()
{
    const WizardState& state = WizardState::instance();
    if (state.emailUser.isEmpty() || state.passUser.isEmpty()) {
        msgBox(dictionaryText(QStringLiteral("msgEmailError")), MsgBox::OkOnly,
               QStringLiteral("Zorva Inside"), QStringLiteral("frmSetup.emailError"));
        return false;
    }
    const auto write = [](const char* name, const QVariant& data) {
        writeValue(HKEY_CURRENT_USER, ProductKey, QLatin1String(name), data);
    };
    write("EmailUser", protectCredential(state.emailUser));
    write("PassUser", protectCredential(state.passUser));
    write("ShowInfo", 1);
    write("ServeurHTTP", state.serveurHTTP);
    write("TypeVersion", state.typeVersion);
    write("ServeurWEBDAV", state.serveurWEBDAV.mid(1));
    return true;
}

} // namespace zrv::setup
