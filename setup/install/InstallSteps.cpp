/*
 * Runs the install steps that follow the components: Programs menu entries, stored credentials,
 * the HTTP-mail domain, the mail account or the mail-client list's locks, start-up values, the
 * online drive's namespace folder and link, and the Office Outlook toolbar. Each goes through
 * runGuarded; steps written without a kind are Required, the others Extra. The options and the
 * account's paying option decide what each step does, and some steps change the mail-client list
 * the page shows.
 */
#include "install/InstallSteps.h"

#include "config/CountryTable.h"
#include "config/CredentialStore.h"
#include "config/InternetDomain.h"
#include "config/MailAccounts.h"
#include "config/ProductSettings.h"
#include "config/RegistryWrite.h"
#include "install/ComponentRegistration.h"
#include "install/DriveNamespace.h"
#include "install/GuardedStep.h"
#include "install/StartMenuEntries.h"
#include "install/WebFolderLink.h"
#include "machine/Debug.h"
#include "registry/RegistryStore.h"

#include <stdexcept>

namespace zrv::setup {
namespace {

// How long registrations still running may take before the add-in is unregistered.
constexpr int RegistrationsTimeoutMs = 30000;

void setOutlookToolbar(bool on)
{
    // Stored as 1 or 0 under the product key of the current user.
    writeValue(HKEY_CURRENT_USER, ProductKey, QStringLiteral("OutlookTB"), on ? 1 : 0);
}

// The update engine starts the add-in's registration without waiting for it; an
// unregistration that overtook it would leave the add-in registered.
void unregisterOutlookAddIn(const QString& installPath)
{
    // Waits on every regsvr32 process on the machine, not only this run's, for up to 30000 ms in
    // all, and unregisters even after a timeout.
    if (!waitForRegistration(runningRegistrations(), RegistrationsTimeoutMs))
        trace(
            QStringLiteral("registrations still running; the add-in is unregistered all the same"));
    unregisterComponent(installPath + QStringLiteral("zrv_outlook.dll"));
}

} // namespace

void runInstallSteps(const InstallOptions& options, MailClientList& mailClients,
                     const InstallParts& parts)
{
    const Account& state = parts.account;
    const QString& installPath = parts.target.installPath;
    // Any nonzero paying option counts as paying here; the drive link below wants exactly 1.
    const bool paying = state.payingOption != 0;

    runGuarded(QStringLiteral("Programs menu"),
               [&] { createStartMenuEntries(parts.words, installPath); });
    runGuarded(QStringLiteral("credentials"), [&] {
        if (const auto refusal = storeCredentials(state, parts.target, parts.words)) {
            parts.tell(*refusal);
            // Throwing after the refusal has been shown makes this Required step fail and be
            // recorded.
            throw std::runtime_error("the account has no address or password");
        }
    });
    runGuarded(
        QStringLiteral("HTTP-mail domain"),
        [&] {
            writeInternetDomain(state.emailUser, state.serveurWEBDAV, state.emailDomain,
                                getAccountFriendlyName(state));
        },
        StepKind::Extra);
    runGuarded(
        QStringLiteral("Outlook Express account"),
        [&] {
            if (options.outlookExpressAccount)
                createMailAccount(state.userName, state.emailDomain, state.serveurWEBDAV);
            else
                mailClients.lockOfficeOutlook();
        },
        StepKind::Extra);
    runGuarded(QStringLiteral("mail-client list"), [&] {
        // The list is hidden only when neither mail-client option was chosen.
        if (!options.outlookExpressAccount && !options.officeToolbar)
            mailClients.hide();
    });
    runGuarded(QStringLiteral("start-up values"), [&] { writeStartupValues(installPath); });
    runGuarded(
        QStringLiteral("online-drive folder"),
        [&] {
            if (paying)
                createDriveNamespace(parts.words, installPath);
        },
        StepKind::Extra);
    runGuarded(
        QStringLiteral("Office Outlook toolbar"),
        [&] {
            // The toolbar needs both the option and a paying account. Otherwise the add-in is
            // unregistered and the list's Outlook Express entry is locked.
            const bool toolbar = options.officeToolbar && paying;
            setOutlookToolbar(toolbar);
            if (!toolbar) {
                unregisterOutlookAddIn(installPath);
                mailClients.lockOutlookExpress();
            }
        },
        StepKind::Extra);
    runGuarded(
        QStringLiteral("online-drive link"),
        [&] {
            // Only payingOption 1 gets the link, while the namespace folder above takes any
            // nonzero option.
            if (state.payingOption == 1)
                writeDriveLink(state, installPath);
        },
        StepKind::Extra);
}

} // namespace zrv::setup
