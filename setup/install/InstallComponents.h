#pragma once

#include "com/ComInterfaces.h"
#include "com/ComPtr.h"
#include "config/StepEnd.h"
#include "install/InstallParts.h"

#include <QString>
#include <QStringList>

namespace zrv::setup {

// What the components' part of the install run leaves for the check at its end.
struct InstalledComponents
{
    // The descriptor step asked for the end of the program.
    StepEnd end = StepEnd::GoOn;
    // The targets of the files the saved descriptor copy lists, read before the update
    // engine ran (the engine drops the files it could not install from that copy).
    QStringList releaseFiles;
    // Empty when the update engine was created and its setup reported success.
    QString engineFailure;

    // What keeps the product from being whole, one line each; empty when its files
    // arrived.
    QStringList failures() const;
};

// The components' part of the install run: the installation folder in parentFolder
// (the target's installPath), the product's settings, the Office Outlook and
// grid components, the update engine's library and the icon, the saved copy of the
// release descriptor, then, past the run's point where its downloads start
// (startDownloads), the update engine's setup, which installs the release's files. Each step is
// guarded: a failed one is traced and the next runs. The progress bar advances by name after the
// steps as designed, and goes to the engine.
InstalledComponents installComponents(const QString& parentFolder,
                                      const ComPtr<IDispatch>& progressBar,
                                      const InstallParts& parts);

} // namespace zrv::setup
