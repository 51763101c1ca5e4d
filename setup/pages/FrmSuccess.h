#pragma once

#include "pages/Page.h"

namespace zrv::setup {

// The mail clients of the success page's list, by their index in it.
enum class MailClient { OutlookExpress = 0, OfficeOutlook = 1 };

// The last page: desktop shortcuts, the tray application and the mail client to open.
class FrmSuccess : public Page
{
    Q_OBJECT

public:
    FrmSuccess();

    // The online-drive shortcut and the mail-client list need a paying account: without
    // one the shortcut is cleared and greyed and the list hidden.
    void offerPaidOptions(bool offered);
    // The install run's choice of mail client: preselected, and the list locked.
    void lockMailClient(MailClient client);
    // No mail client to open.
    void hideMailClients();
};

} // namespace zrv::setup
