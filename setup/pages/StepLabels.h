#pragma once

#include <array>

class QLabel;
class QWidget;

namespace zrv::setup {

class Page;
struct WizardLanguage;

// The four steps of the existing-account half, in the order the step labels show them.
enum class WizardStep { Welcome, SignUp, SetUp, Success };

// The small window layout that the welcome, e-mail, set-up and success pages share: a
// stretched background "Image1", the brand logo "Logo_Zorva" at the top left and the step
// labels "lblWelcome", "lblSignUp", "lblSetup", "lblSuccess" along the bottom, where the
// page's own step stands out and the others are drawn in a muted blue-grey.
class StepLabels
{
public:
    // Creates the controls on the page as designed; the page's own controls made later
    // lie above the background.
    StepLabels(Page& page, const WizardLanguage& words, WizardStep current);

    // The brand's logo and the step labels' dictionary texts, each step guarded; the
    // background stretched over the page but its bottom edge.
    void load();

    // Top edge, in twips, of the page's row of buttons above the step labels.
    int buttonTop() const;

private:
    Page& m_page;
    const WizardLanguage& m_words;
    QWidget* m_background;
    QLabel* m_logo;
    std::array<QLabel*, 4> m_steps;
};

} // namespace zrv::setup
