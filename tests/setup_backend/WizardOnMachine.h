#pragma once

// A fresh machine with the wizard's state of an installation in progress: a
// dictionary, an installation folder (made) and an account; the state is cleared again at
// the end, since it is the process's one record.

#include "DictionaryStandIn.h"
#include "config/WizardState.h"
#include "support/TestMachine.h"

#include <QMap>

namespace zrv::test {

class WizardOnMachine
{
public:
    explicit WizardOnMachine(QMap<QString, QString> words = {
                                 {QStringLiteral("SysTrayAppTitle"), QStringLiteral("Zorva Inside")},
                                 {QStringLiteral("SysTrayMenuMyDrive"), QStringLiteral("My Online Drive")},
                             })
    {
        setup::WizardState& state = setup::WizardState::instance();
        state.languageEngine = ComPtr<IDispatch>(DictionaryStandIn::create(std::move(words)));
        state.installPath = QStringLiteral("C:\\Program Files\\zorva\\");
        state.serveurWEBDAV = QStringLiteral("@zorva.co.uk");
        state.userName = QStringLiteral("anna.berg");
        std::filesystem::create_directories(hostPath(state.installPath));
    }
    ~WizardOnMachine()
    {
        setup::WizardState& state = setup::WizardState::instance();
        state.languageEngine.reset();
        state.installPath.clear();
        state.serveurWEBDAV.clear();
        state.userName.clear();
    }

    Machine& machine() { return m_machine.machine(); }
    std::filesystem::path hostPath(const QString& windowsPath) { return machine().mapPath(windowsPath); }

private:
    TestMachine m_machine;
};

} // namespace zrv::test
