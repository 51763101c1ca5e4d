#pragma once

#include "install/InstallParts.h"

namespace zrv::setup {

// The two options of the install page that a paying account may choose.
struct InstallOptions
{
    bool outlookExpressAccount = false; // the Outlook Express HTTP-mail account
    bool officeToolbar = false;         // the Office Outlook toolbar (the add-in stays registered)
};

// The success page's list of mail clients to open, as the install steps adapt it.
class MailClientList
{
public:
    // "Office Outlook" (or "Outlook Express") preselected, and the list locked.
    virtual void lockOfficeOutlook() = 0;
    virtual void lockOutlookExpress() = 0;
    virtual void hide() = 0;

protected:
    ~MailClientList() = default;
};

// The install run's steps after the components, in their order: the Programs-menu
// shortcuts, the credentials, the HTTP-mail domain, the Outlook Express account (or
// Office Outlook locked in the list), the list hidden when neither option is on, the
// start-up values, for a paying account the online drive's namespace folder, the
// toolbar switch "OutlookTB" (off: the add-in unregistered and Outlook Express locked
// in the list), and for paying option 1 the drive link in the installation folder.
// Each step is guarded: a failed one is logged and the next runs. The Programs menu,
// the credentials and the start-up values are required; the rest are extras.
void runInstallSteps(const InstallOptions& options, MailClientList& mailClients,
                     const InstallParts& parts);

} // namespace zrv::setup
