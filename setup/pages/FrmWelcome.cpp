/*
 * Welcome page of the existing-account path: a greeting, an information text, the step labels, and
 * Cancel, Back and Next buttons. The constructor only creates the controls. load() first closes
 * any running mail client inside tracedCall, then loads the step labels and the texts, and only
 * then lays out, because the sizes depend on the translated texts. Cancel ends the program as
 * Cancelled, Back returns to the account-type page, and Next shows the sign-up page.
 */
#include "pages/FrmWelcome.h"

#include "VinkoButton.h"
#include "install/MailClientShutdown.h"
#include "install/TracedCall.h"
#include "machine/Debug.h"
#include "pages/FrmSignup.h"
#include "pages/FrmType.h"
#include "pages/GuardedLoad.h"
#include "pages/NextButton.h"
#include "pages/PageControls.h"
#include "pages/PageFlow.h"
#include "pages/Wizard.h"

#include <QLabel>

namespace zrv::setup {
namespace {

// Twips: NextMargin is the gap between Next and the right edge, and BackBeforeNext is the gap
// between Back and Next.
constexpr int Margin = 360;
constexpr int NextMargin = 400;
constexpr int BackBeforeNext = 30;

} // namespace

FrmWelcome::FrmWelcome(Wizard& wizard)
    : Page(wizard, QStringLiteral("FrmWelcome"), QSize(7185, 6375)),
      m_steps(*this, m_words, WizardStep::Welcome)
{
    createControls();
}

void FrmWelcome::load()
{
    // A mail client left running would collide with the account set up later.
    tracedCall(QStringLiteral("Outlook not closed"), [] { killAllOutlook(); });
    m_steps.load();
    loadTexts();
    // Must come after loadTexts, since the heights and the button positions depend on the words.
    layOut();
}

void FrmWelcome::createControls()
{
    setWindowTitle(QStringLiteral("Welcome"));
    // The labels span the page between both margins: 7185 − 2 × 360 = 6465 twips.
    const int width = twipsWidth() - 2 * Margin;
    m_dear = designLabel(this, "LblWelcomeDear", QRect(Margin, 1380, width, 300),
                         QStringLiteral("Hello,"));
    setBoldFont(m_dear);
    m_info = designLabel(
        this, "LblWelcomeInfo", QRect(Margin, 1800, width, 300),
        QStringLiteral(
            "Enter the e-mail address and the password of your account on the next page."));
    m_info->setWordWrap(true);

    // Back and Next take their places beside the right edge once their texts are known.
    const int top = m_steps.buttonTop();
    // Cancel stays at the left margin. Back and Next start at x 0 until layOut moves them.
    m_btonCancel = designButton<VinkoButton>(this, "btonCancel", QPoint(Margin, top),
                                             QStringLiteral("Cancel"));
    m_btonBack =
        designButton<VinkoButton>(this, "btonBack", QPoint(0, top), QStringLiteral("Back"));
    m_btonNext =
        designButton<VinkoButton>(this, "btonNext", QPoint(0, top), QStringLiteral("Next"));

    connect(m_btonCancel, &VinkoButton::Click, this,
            [this] { m_flow.endProgram(PageFlow::Cancelled); });
    connect(m_btonBack, &VinkoButton::Click, this, &FrmWelcome::onBack);
    connect(m_btonNext, &VinkoButton::Click, this, &FrmWelcome::onNext);
}

void FrmWelcome::loadTexts()
{
    showOwnWord(m_words, m_dear);
    showOwnWord(m_words, m_info);
    showOwnWord(m_words, m_btonCancel);
    showOwnWord(m_words, m_btonBack);
    showOwnWord(m_words, m_btonNext);
    titleFromWord(m_words, this, QStringLiteral("lblWelcome"));
    // Next alone is bold.
    m_btonNext->setBold(true);
}

void FrmWelcome::layOut()
{
    // The information text grows downwards to hold all its lines.
    m_info->resize(m_info->width(), m_info->heightForWidth(m_info->width()));
    // alignNextButton returns Next's left edge, and Back is placed BackBeforeNext twips before it.
    const int nextLeft = alignNextButton(*this, *m_btonNext, NextMargin);
    alignBeforeNext(*m_btonBack, nextLeft, BackBeforeNext);
}

void FrmWelcome::onNext()
{
    m_flow.show<FrmSignup>();
    m_flow.close(*this);
}

void FrmWelcome::onBack()
{
    // Unlike onNext, this hides the page before the next one is shown.
    hide();
    m_flow.showAfresh<FrmType>();
    m_flow.close(*this);
}

} // namespace zrv::setup
