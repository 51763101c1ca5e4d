#pragma once

// A fresh machine with the wizard's parts of an installation in progress: a
// dictionary, an installation folder (made) and an account.

#include "DictionaryStandIn.h"
#include "install/InstallParts.h"
#include "support/TestMachine.h"

#include <QMap>

namespace zrv::test {

class WizardOnMachine
{
public:
    explicit WizardOnMachine(
        QMap<QString, QString> words = {
            {QStringLiteral("SysTrayAppTitle"), QStringLiteral("Zorva Inside")},
            {QStringLiteral("SysTrayMenuMyDrive"), QStringLiteral("My Online Drive")},
        })
    {
        language.languageEngine = ComPtr<IDispatch>(DictionaryStandIn::create(std::move(words)));
        target.installPath = QStringLiteral("C:\\Program Files\\zorva\\");
        account.serveurWEBDAV = QStringLiteral("@zorva.co.uk");
        account.userName = QStringLiteral("anna.berg");
        std::filesystem::create_directories(hostPath(target.installPath));
    }

    Machine& machine() { return m_machine.machine(); }
    std::filesystem::path hostPath(const QString& windowsPath)
    {
        return machine().mapPath(windowsPath);
    }
    // The install run's view of them, its messages recorded.
    setup::InstallParts parts()
    {
        return {account, language, target, [this](const setup::Message& message) {
                    messages.append(message);
                    return 0;
                }};
    }

    setup::Account account;
    setup::WizardLanguage language;
    setup::InstallTarget target;
    setup::Messages messages;

private:
    TestMachine m_machine;
};

} // namespace zrv::test
