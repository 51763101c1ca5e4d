#pragma once

#include "pages/Page.h"

class QLabel;

namespace zrv {
class VinkoButton;
class vinkButtonYellow;
} // namespace zrv

namespace zrv::setup {

class Wizard;

// The account-type page: a new account (the offers) or an existing one (welcome).
class FrmType : public Page
{
    Q_OBJECT

public:
    explicit FrmType(Wizard& wizard);

private:
    void createControls();
    void loadTexts();
    void onNewAccount();
    void onExistingAccount();
    void onBack();

    QLabel* m_logo;
    QLabel* m_title;
    QLabel* m_case1;
    QLabel* m_descCase1;
    QLabel* m_case2;
    QLabel* m_descCase2;
    vinkButtonYellow* m_buttonInstallZI;
    vinkButtonYellow* m_buttonRegister;
    VinkoButton* m_back;
};

} // namespace zrv::setup
