/*
 * Launches the installed tray program with its window hidden. A failed launch becomes a warning
 * message for the success page, titled with the dictionary's tray application title.
 */
#include "install/TrayApplication.h"

#include "install/TracedCall.h"
#include "process/Processes.h"
#include "ui/MessageBox.h"

namespace zrv::setup {

std::optional<Message> startTrayApplication(const QString& installPath, const WizardLanguage& words)
{
    const QString program = installPath + QStringLiteral("Zrv_SysTray.exe");
    if (tracedCall(QStringLiteral("tray application"),
                   [&] { startProgram(u'"' + program + u'"', WindowStyle::Hide); }))
        return std::nullopt;
    return Message{
        QStringLiteral("FrmSuccess.noTrayProgram"),
        QStringLiteral("The tray application was not started: %1 was not found.").arg(program),
        MsgBox::Exclamation, words.dictionaryText(QStringLiteral("SysTrayAppTitle"))};
}

} // namespace zrv::setup
