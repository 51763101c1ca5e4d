#pragma once

#include "pages/Page.h"
#include "pages/StepLabels.h"

class QComboBox;
class QLabel;

namespace zrv {
class VinkoButton;
class VinkoOption;
} // namespace zrv

namespace zrv::setup {

class Wizard;

class HotSpot;

// The mail clients of the success page's list, by their index in it.
enum class MailClient { OutlookExpress = 0, OfficeOutlook = 1 };

// The last page: desktop shortcuts, the tray application and the mail client to open.
class FrmSuccess : public Page
{
    Q_OBJECT

public:
    explicit FrmSuccess(Wizard& wizard);

    // The online-drive shortcut and the mail-client list need a paying account: without
    // one the shortcut is cleared and greyed and the list hidden.
    void offerPaidOptions(bool offered);
    // The install run's choice of mail client: preselected, and the list locked.
    void lockMailClient(MailClient client);
    // No mail client to open.
    void hideMailClients();
    // Names, in a box, the extras of the installation that failed since it last told.
    void tellExtrasNotDone();

private:
    void createControls();
    void createOption(VinkoOption*& option, QLabel*& label, const char* optionName,
                      const char* labelName, int top, const QString& designText);
    void loadTexts();
    void layOut();
    void finish(bool openMailClient);
    void openChosenMailClient();
    void openHelp();

    const Wizard& m_wizard; // the account, the language and the folder it finishes
    StepLabels m_steps;
    QLabel* m_congratulations;
    QLabel* m_info;
    VinkoOption* m_trayShortcut;
    QLabel* m_trayShortcutLabel;
    VinkoOption* m_driveShortcut;
    QLabel* m_driveShortcutLabel;
    QLabel* m_driveNotOffered;
    QComboBox* m_mailClients;
    HotSpot* m_help;
    VinkoButton* m_btonLater;
    VinkoButton* m_btonRestartNow;
    qsizetype m_extrasTold = 0;
};

} // namespace zrv::setup
