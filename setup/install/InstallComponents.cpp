/*
 * Runs the first half of the install: folders, product settings, the Office Outlook step, the
 * carried payload files, the saved release descriptor, then the update engine's setup. Each step
 * runs inside runGuarded, so a failure is recorded and the next step runs. A Progress wrapper
 * advances the page's bar as steps finish. The process id of the update engine library's
 * registration passes from payload placement to the engine's setup. The result gathers the
 * descriptor's end request, the files it lists and the engine's failure, for failures() to judge.
 */
#include "install/InstallComponents.h"

#include "com/Automation.h"
#include "config/OfficeOutlookCdo.h"
#include "config/ProductSettings.h"
#include "config/SetupDescriptor.h"
#include "install/GuardedStep.h"
#include "install/InstallFolder.h"
#include "install/PayloadCatalogue.h"
#include "install/ReleaseFiles.h"
#include "install/RunCancellation.h"
#include "install/SystemFolders.h"
#include "install/UpdateEngineSetup.h"

namespace zrv::setup {
namespace {

const QString Page = QStringLiteral("frmSetup");
const QString DescriptorName = QStringLiteral("oi_setup.xml");

// Advances the page's progress bar through its automation method NextStep; without a bar it does
// nothing.
class Progress
{
public:
    explicit Progress(ComPtr<IDispatch> bar) : m_bar(std::move(bar)) {}
    void step() const
    {
        if (m_bar)
            runGuarded(
                QStringLiteral("progress"),
                [this] { callByName(m_bar.get(), QStringLiteral("NextStep")); },
                StepKind::Cosmetic);
    }

private:
    ComPtr<IDispatch> m_bar;
};

// The files that travel with the program, after the Office Outlook step's own. The bar
// advances after each file that is only placed; the update engine's library is
// registered instead, and the engine moves the bar itself. Returns the registration's
// process id.
qint64 placeComponents(const QString& installPath, const Progress& progress)
{
    const QString system = systemFolder() + u'\\';
    qint64 registration = 0;
    for (const Payload& payload : installSequencePayloads()) {
        // Mail applet payloads are skipped here; the Office Outlook step handles its own.
        if (payload.folder == PayloadFolder::MailApplet)
            continue;
        // System payloads go under the system folder, all others directly into the installation
        // folder, which ends with a backslash.
        const QString target = (payload.folder == PayloadFolder::System ? system : installPath) +
                               QLatin1String(payload.fileName);
        runGuarded(QLatin1String(payload.fileName), [&] {
            const qint64 started = dropPayload(payload, target);
            // Only a registered payload's process id is kept. With several, the last one wins, and
            // a throw before the assignment leaves the id 0.
            if (payload.registered)
                registration = started;
        });
        if (!payload.registered)
            progress.step();
    }
    return registration;
}

} // namespace

// Lines come in a fixed order: the engine's failure, then a note that the descriptor listed
// nothing, then the missing files, each on its own indented line.
QStringList InstalledComponents::failures() const
{
    QStringList lines;
    if (!engineFailure.isEmpty())
        lines.append(engineFailure);
    if (releaseFiles.isEmpty())
        lines.append(
            QStringLiteral("The release descriptor lists no files for this installation."));
    const QStringList missing = missingFiles(releaseFiles);
    if (!missing.isEmpty())
        lines.append(QStringLiteral("These files are missing:\n  ") +
                     missing.join(QStringLiteral("\n  ")));
    return lines;
}

InstalledComponents installComponents(const QString& parentFolder,
                                      const ComPtr<IDispatch>& progressBar,
                                      const InstallParts& parts)
{
    InstallTarget& state = parts.target;
    const Progress progress(progressBar);
    InstalledComponents installed;

    // installPath is set on the shared target before any step runs, so later steps and the pages
    // see it even if making the folder fails.
    state.installPath = installFolderIn(parentFolder);
    runGuarded(QStringLiteral("installation folder"),
               [&] { createInstallFolders(state.installPath); });
    runGuarded(QStringLiteral("product settings"),
               [&] { writeProductSettings(state.installPath, parts.words.language); });
    runGuarded(
        QStringLiteral("Office Outlook"), [&] { installOfficeOutlookCdo(parts.tell); },
        StepKind::Extra);
    // One step for the library written, one for its registration started.
    progress.step();
    progress.step();

    const qint64 engineRegistration = placeComponents(state.installPath, progress);

    const QString localCopy = state.installPath + DescriptorName;
    runGuarded(QStringLiteral("release descriptor"), [&] {
        const DescriptorCopy copy = saveSetupDescriptor(
            state.serveurHTTP + DescriptorName, localCopy, parts.words, state.typeVersion, Page);
        for (const Message& message : copy.messages)
            parts.tell(message);
        // This is set only when saveSetupDescriptor returns. A throw leaves GoOn, and the run
        // continues without a saved copy.
        installed.end = copy.end;
    });
    // The bar moves for the descriptor step even when the program is about to end.
    progress.step();
    if (installed.end == StepEnd::EndProgram)
        return installed;
    installed.releaseFiles = releaseFileTargets(localCopy, parts.words.language, state);

    startDownloads();
    runGuarded(QStringLiteral("update engine"), [&] {
        // engineRegistration is 0 when the library's placement failed or started no registration,
        // and is passed on as it is.
        installed.engineFailure =
            runUpdateEngineSetup(engineRegistration, progressBar, state, parts.words.language);
    });
    progress.step();
    return installed;
}

} // namespace zrv::setup
