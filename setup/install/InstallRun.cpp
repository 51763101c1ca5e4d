#include "install/InstallRun.h"

#include "install/InstallComponents.h"
#include "install/Installation.h"

namespace zrv::setup {

InstallRunResult runInstallation(const QString& parentFolder, const ComPtr<IDispatch>& progressBar,
                                 const InstallOptions& options, MailClientList& mailClients,
                                 const InstallParts& parts, const RunCancellation& cancellation)
{
    const CancellableRun cancellable(cancellation);
    try {
        const InstalledComponents components = installComponents(parentFolder, progressBar, parts);
        if (components.end == StepEnd::EndProgram)
            return {InstallRunResult::End::EndProgram, {}};
        runInstallSteps(options, mailClients, parts);
        return {InstallRunResult::End::Done,
                components.failures() + Installation::instance().failures()};
    } catch (const RunCancelled&) {
        return {InstallRunResult::End::Cancelled, {}};
    }
}

} // namespace zrv::setup
