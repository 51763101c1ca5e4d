#pragma once

#include "pages/Page.h"
#include "pages/StepLabels.h"

class QLabel;

namespace zrv {
class VinkoButton;
}

namespace zrv::setup {

class Wizard;

// The welcome page of the existing-account half; closes Office Outlook when it loads.
class FrmWelcome : public Page
{
    Q_OBJECT

public:
    explicit FrmWelcome(Wizard& wizard);

    // Ends the mail clients, then the texts.
    void load() override;

private:
    void createControls();
    void loadTexts();
    void layOut();
    void onNext();
    void onBack();

    StepLabels m_steps;
    QLabel* m_dear;
    QLabel* m_info;
    VinkoButton* m_btonCancel;
    VinkoButton* m_btonBack;
    VinkoButton* m_btonNext;
};

} // namespace zrv::setup
