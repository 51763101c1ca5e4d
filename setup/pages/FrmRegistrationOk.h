#pragma once

#include "pages/Page.h"

#include <array>

class QLabel;

namespace zrv {
class VinkoButton;
class VinkoOption;
} // namespace zrv

namespace zrv::setup {

class Wizard;

// The registration confirmation page: install now, or finish without installing.
class FrmRegistrationOk : public Page
{
    Q_OBJECT

public:
    explicit FrmRegistrationOk(Wizard& wizard);

    // The option box "VinkoOption1" of the index: 0 installs now, 1 finishes.
    VinkoOption* option(int index) const { return m_options.at(index); }

private:
    void createControls();
    void loadTexts();
    void onOptionClicked(int index);
    void onContinue();

    QLabel* m_logo;
    QLabel* m_title;
    QLabel* m_description;
    std::array<VinkoOption*, 2> m_options;
    std::array<QLabel*, 2> m_optionLabels;
    VinkoButton* m_continue;
};

} // namespace zrv::setup
