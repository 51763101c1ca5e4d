#include "install/TrayApplication.h"

#include "machine/Debug.h"
#include "process/Processes.h"
#include "ui/MessageBox.h"

#include <exception>

namespace zrv::setup {

std::optional<Message> startTrayApplication(const QString& installPath, const WizardLanguage& words)
{
    const QString program = installPath + QStringLiteral("Zrv_SysTray.exe");
    try {
        startProgram(u'"' + program + u'"', WindowStyle::Hide);
        return std::nullopt;
    } catch (const std::exception& e) {
        trace(QStringLiteral("tray application: ") + QString::fromUtf8(e.what()));
        return Message{QStringLiteral("FrmSuccess.noTrayProgram"),
                       QStringLiteral("The tray application was not started: %1 was not found.").arg(program),
                       MsgBox::Exclamation, words.dictionaryText(QStringLiteral("SysTrayAppTitle"))};
    }
}

} // namespace zrv::setup
