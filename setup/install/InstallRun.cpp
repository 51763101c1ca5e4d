/*
 * Drives the whole install run under the given cancellation: the components first, then the
 * remaining steps, folding their failures into one result. A RunCancelled thrown from any guarded
 * step ends up here and becomes a Cancelled result with no failures.
 */
#include "install/InstallRun.h"

#include "install/DiskRoom.h"
#include "install/InstallComponents.h"
#include "install/Installation.h"
#include "ui/MessageBox.h"

namespace zrv::setup {

InstallRunResult runInstallation(const QString& parentFolder, const ComPtr<IDispatch>& progressBar,
                                 const InstallOptions& options, MailClientList& mailClients,
                                 const InstallParts& parts, const RunCancellation& cancellation)
{
    const CancellableRun cancellable(cancellation);
    try {
        const InstalledComponents components = installComponents(parentFolder, progressBar, parts);
        // Steps that ran out of room fail with what failed in their turn; the user must
        // first hear that the disk is full.
        if (components.end == StepEnd::EndProgram) {
            if (const QString full = diskFullText(); !full.isEmpty())
                parts.tell({QStringLiteral("frmSetup.diskFull"), full, MsgBox::Critical,
                            QStringLiteral("Zorva Inside")});
            // No failures are passed on, because the disk message, if any, has already been shown.
            return {InstallRunResult::End::EndProgram, {}};
        }
        runInstallSteps(options, mailClients, parts);
        // The components' failures come before those the installation recorded from its steps.
        QStringList failures = components.failures() + Installation::instance().failures();
        // The disk is checked only when something failed, and its text goes first, so the user
        // reads about a full disk before the failures it may have caused.
        if (const QString full = failures.isEmpty() ? QString() : diskFullText(); !full.isEmpty())
            failures.prepend(full);
        return {InstallRunResult::End::Done, failures};
    } catch (const RunCancelled&) {
        return {InstallRunResult::End::Cancelled, {}};
    }
}

} // namespace zrv::setup
