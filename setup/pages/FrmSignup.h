#pragma once

#include "pages/Page.h"
#include "pages/StepLabels.h"

#include <array>

class QLabel;
class QLineEdit;

namespace zrv {
class VinkoButton;
}

namespace zrv::setup {

class Wizard;

// The e-mail and password page: checks the account against its mail server, records
// it, loads the dictionary of its type and adapts the install pages to it.
class FrmSignup : public Page
{
    Q_OBJECT

public:
    explicit FrmSignup(Wizard& wizard);

private:
    void createControls();
    void loadTexts();
    void prefill();
    void layOut();
    void onNext();
    // Next's steps; false when the page stays.
    bool signUp();
    void setButtonsEnabled(bool enabled);

    Wizard& m_wizard; // the account it proves, the dictionary of its type, the pages it adapts
    StepLabels m_steps;
    QLabel* m_info;
    QLabel* m_email;
    QLabel* m_password;
    QLabel* m_secure;
    QLabel* m_tips;
    std::array<QLabel*, 2> m_marks;
    QLineEdit* m_text1;
    QLineEdit* m_text2;
    VinkoButton* m_btonCancel;
    VinkoButton* m_btonNext;
};

} // namespace zrv::setup
