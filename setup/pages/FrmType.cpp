/*
 * Builds the account-type page: a logo, a bold title, two side-by-side choices (heading,
 * description and yellow button) split by a sunken vertical line, and a Back button. The
 * constructor creates every control with its design text first, then shows the brand logo, then
 * replaces the texts with dictionary words. Each button hands control to the PageFlow: a new
 * account shows the offer page, an existing one shows the welcome page afresh, and Back shows the
 * check page afresh. Each handler shows the next page before closing this one.
 */
#include "pages/FrmType.h"

#include "VinkoButton.h"
#include "pages/FrmCheking.h"
#include "pages/FrmChoice.h"
#include "pages/FrmWelcome.h"
#include "pages/GuardedLoad.h"
#include "pages/PageControls.h"
#include "pages/PageFlow.h"
#include "pages/Wizard.h"
#include "vinkButtonYellow.h"

#include <QFrame>
#include <QLabel>

namespace zrv::setup {
namespace {

// Twips: Margin is the left edge of the logo, the title, the left choice and Back. Each half is
// HalfWidth wide, so the left half ends at 360 + 4320 = 4680 and the right half starts at
// RightHalf.
constexpr int Margin = 360;
constexpr int HalfWidth = 4320;
constexpr int RightHalf = 5400;

// The heading, the description and the button of one choice, in one half of the page.
struct Choice
{
    QLabel* heading;
    QLabel* description;
    vinkButtonYellow* button;
};

// Stacks the three controls at one left edge: the heading at 2040 (480 high), the description from
// 2580 to 4320, and the button below it at 4500, so none of them overlap.
Choice choice(QWidget* page, int left, const char* heading, const char* description,
              const char* button, const QString& headingText, const QString& descriptionText)
{
    Choice made{designLabel(page, heading, QRect(left, 2040, HalfWidth, 480), headingText),
                designLabel(page, description, QRect(left, 2580, HalfWidth, 1740), descriptionText),
                designButton<vinkButtonYellow>(page, button, QPoint(left, 4500),
                                               QStringLiteral("Click here"))};
    // Long translations wrap inside HalfWidth instead of running into the other half.
    made.heading->setWordWrap(true);
    setBoldFont(made.heading, 10);
    made.description->setWordWrap(true);
    return made;
}

} // namespace

// The page is 10080 by 7170 twips. The controls must exist before the logo and the texts are
// loaded into them.
FrmType::FrmType(Wizard& wizard) : Page(wizard, QStringLiteral("frm_type"), QSize(10080, 7170))
{
    createControls();
    showBrandLogo(m_words, m_logo);
    loadTexts();
}

void FrmType::createControls()
{
    setWindowTitle(QStringLiteral("Zorva Inside"));
    setPageColour(this, Qt::white);

    // Empty until showBrandLogo puts the brand's picture in it.
    m_logo = designLabel(this, "Logo_Zorva", QRect(Margin, 240, 2400, 900), QString());
    m_title = designLabel(this, "CdRelease_3_title", QRect(Margin, 1320, 9360, 400),
                          QStringLiteral("Do you already have an account?"));
    setBoldFont(m_title, 12);

    const Choice newAccount = choice(this, Margin, "CdRelease_3_case1", "CdRelease_3_descCase1",
                                     "ButtonInstallZI", QStringLiteral("No, I want a new account"),
                                     QStringLiteral("Sign up for a new mail account."));
    const Choice existingAccount =
        choice(this, RightHalf, "CdRelease_3_case2", "CdRelease_3_descCase2", "buttonRegister",
               QStringLiteral("Yes, I already have an account"),
               QStringLiteral("Use the account you already have."));
    // The page keeps the controls' pointers so that loadTexts can reach them later.
    m_case1 = newAccount.heading;
    m_descCase1 = newAccount.description;
    m_buttonInstallZI = newAccount.button;
    m_case2 = existingAccount.heading;
    m_descCase2 = existingAccount.description;
    m_buttonRegister = existingAccount.button;

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // The line stands at 5010, in the gap between the left half's end (4680) and the right half
    // (5400), and reaches from 2040 down to 5100.
    placeTwips(line, QRect(5010, 2040, 60, 3060));

    m_back = designButton<VinkoButton>(this, "VinkoButton2", QPoint(Margin, 6480),
                                       QStringLiteral("Back"));

    connect(m_buttonInstallZI, &vinkButtonYellow::Click, this, &FrmType::onNewAccount);
    connect(m_buttonRegister, &vinkButtonYellow::Click, this, &FrmType::onExistingAccount);
    connect(m_back, &VinkoButton::Click, this, &FrmType::onBack);
}

void FrmType::loadTexts()
{
    // Both yellow buttons share this one dictionary key.
    const QString clickHere = QStringLiteral("CdRelease_3_Clickhere");
    showWord(m_words, m_buttonInstallZI, clickHere);
    showWord(m_words, m_buttonRegister, clickHere);
    showWord(m_words, m_back, QStringLiteral("btonBack"));
    // These labels' object names are also their dictionary keys.
    for (QLabel* label : {m_title, m_case1, m_descCase1, m_case2, m_descCase2})
        showOwnWord(m_words, label);
    // Replaces the window title set in createControls.
    titleFromWord(m_words, this, QStringLiteral("appname"));
}

void FrmType::onNewAccount()
{
    // The offer page was loaded behind the check page, its comparison already fetched.
    m_flow.show<FrmChoice>();
    m_flow.close(*this);
}

void FrmType::onExistingAccount()
{
    // Unlike the new-account path, the welcome page is shown through showAfresh.
    m_flow.showAfresh<FrmWelcome>();
    m_flow.close(*this);
}

void FrmType::onBack()
{
    m_flow.showAfresh<FrmCheking>();
    m_flow.close(*this);
}

} // namespace zrv::setup
