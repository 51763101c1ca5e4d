/*
 * Decides whether setup may begin, in this order: rights, the setup's own instance lock, the
 * installation lock (whose refusal says an uninstaller is running), then the journal opened and
 * killed runs recovered. Each refusal returns a SetupStart carrying an exit status and the message
 * to show. A journal or log failure on a full disk shows the full-disk text, and the exception's
 * words go to noteCause. What recovery could not undo is offered for another try through ask.
 */
#include "install/SetupStart.h"

#include "install/AdminTest.h"
#include "install/DiskRoom.h"
#include "install/InstallNotices.h"
#include "install/Installation.h"
#include "machine/InstanceLock.h"
#include "machine/Machine.h"
#include "ui/MessageBox.h"

namespace zrv::setup {
namespace {

// The program's exit statuses.
constexpr int Failed = 1;
// This status carries no message, so a second setup ends quietly.
constexpr int AlreadyRunning = 3;

SetupStart failed(const QString& id, const QString& text)
{
    return {false, Failed, {{id, text, MsgBox::Critical, QStringLiteral("Zorva Inside")}}};
}

Message notUndoneQuestion(const QStringList& notUndone)
{
    return {QStringLiteral("SetupZI.notUndone"),
            QStringLiteral("An earlier installation of Zorva Inside on this computer did not end, "
                           "and these of its changes could not be undone:\n\n  ") +
                notUndone.join(QStringLiteral("\n  ")) +
                QStringLiteral("\n\nTry again to undo them? No closes that installation as it "
                               "stands; the install log keeps what it left."),
            MsgBox::YesNo | MsgBox::Exclamation, QStringLiteral("Zorva Inside")};
}

} // namespace

SetupStart startSetup(const QString& page, const MessageSink& ask)
{
    if (const auto refusal = rightsRefusal(page, QStringLiteral("Zorva Inside")))
        return {false, Failed, {*refusal}};
    try {
        // The setup's own lock is taken first, so a second setup ends with AlreadyRunning before
        // it tests the installation lock.
        if (!acquireInstanceLock(QStringLiteral("SetupZI")))
            return {false, AlreadyRunning, {}};
        if (!acquireInstanceLock(InstallationLock))
            return failed(page + QStringLiteral(".uninstallRunning"),
                          QStringLiteral("Zorva Inside cannot be installed now: it is being "
                                         "uninstalled on this computer. Nothing was changed. "
                                         "Start the setup again when the uninstaller has ended."));
    } catch (const std::exception& e) {
        return failed(page + QStringLiteral(".instanceLock"), QString::fromUtf8(e.what()));
    }
    Installation& installation = Installation::instance();
    try {
        // Only Yes tries the undo again. Any other answer closes the earlier run as it stands.
        const auto retry = [&ask](const QStringList& notUndone) {
            return ask(notUndoneQuestion(notUndone)) == MsgBox::Yes;
        };
        // When no run was recovered, setup starts with no message to show.
        if (installation.open(Machine::current().root(), retry) == 0)
            return {true, 0, {}};
    } catch (const std::exception& e) {
        const QString cause = QString::fromUtf8(e.what());
        // When the disk reports full, the fixed full-disk text is shown. Otherwise the exception's
        // own text is shown in the message.
        if (const QString full = diskFullText(); !full.isEmpty()) {
            installation.noteCause(cause);
            return failed(page + QStringLiteral(".diskFull"), full);
        }
        return failed(page + QStringLiteral(".journal"),
                      QStringLiteral("Zorva Inside cannot be installed: %1").arg(cause));
    }
    // At least one run was rolled back, so setup goes on with a notice built from what recovery
    // could not undo.
    return {true, 0, {recoveredNotice(installation.recoveryFailures())}};
}

} // namespace zrv::setup
