#pragma once

#include "com/ComInterfaces.h"
#include "com/ComPtr.h"
#include "install/InstallSteps.h"
#include "install/RunCancellation.h"

#include <QString>
#include <QStringList>

namespace zrv::setup {

// How the install run ended, for its page to go on from.
struct InstallRunResult
{
    enum class End {
        Done,       // every step ran; failures says whether the product is whole
        EndProgram, // the release descriptor's step asked for the end of the program
        Cancelled,  // stopped on request before its end
    };
    End end = End::Done;
    // What keeps the product from being whole, one line each.
    QStringList failures;
};

// The install run of the install options page, on whichever thread calls it: the
// components into parentFolder (installComponents, the progress bar going along), then,
// unless the descriptor's step ended the program, the steps after them
// (runInstallSteps). Once cancellation is asked for, it stops at its next step or
// transfer.
InstallRunResult runInstallation(const QString& parentFolder, const ComPtr<IDispatch>& progressBar,
                                 const InstallOptions& options, MailClientList& mailClients,
                                 const InstallParts& parts, const RunCancellation& cancellation);

} // namespace zrv::setup
