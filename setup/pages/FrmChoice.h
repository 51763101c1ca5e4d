#pragma once

#include "pages/Page.h"

class QLabel;

namespace zrv {
class VinkoButton;
class WebBrowser;
class vinkButtonYellow;
} // namespace zrv

namespace zrv::setup {

class Wizard;

// The offer page: the service's offer comparison and the four offer buttons; each load
// makes a new step manager.
class FrmChoice : public Page
{
    Q_OBJECT

public:
    explicit FrmChoice(Wizard& wizard);

    // A new web sign-up, and the offers in the browser.
    void load() override;

    // Where the service shows its offer comparison.
    QString offersUrl() const;

private:
    Wizard& m_wizard; // the sign-up it starts

    void createControls();
    vinkButtonYellow* offerButton(const char* name, const QString& registrationType);
    void loadTexts();
    void chooseOffer(const QString& registrationType);
    void onBack();

    WebBrowser* m_browser;
    vinkButtonYellow* m_free;
    vinkButtonYellow* m_max;
    vinkButtonYellow* m_personal;
    vinkButtonYellow* m_trial;
    VinkoButton* m_back;
    QLabel* m_tips;
    QLabel* m_logo;
};

} // namespace zrv::setup
