#include "pages/FrmChoice.h"

#include "Twips.h"
#include "VinkoButton.h"
#include "browser/WebBrowser.h"
#include "config/ServiceProfileSetting.h"
#include "pages/FrmRegistration.h"
#include "pages/FrmType.h"
#include "pages/GuardedLoad.h"
#include "pages/Logo.h"
#include "pages/NextButton.h"
#include "pages/PageControls.h"
#include "pages/PageFlow.h"
#include "pages/UntrustedPage.h"
#include "pages/Wizard.h"
#include "signup/StepsManager.h"
#include "vinkButtonYellow.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace zrv::setup {
namespace {

// The browser is larger than its frame, which cuts off its scroll bars.
const QRect BrowserFrame(488, 1080, 9165, 7185);
const QSize BrowserSize(13050, 7305);
// The offer buttons and the tips stand on the blank lower part of the comparison.
constexpr int OfferButtonsTop = 6240;
const QRect TipsBox(720, 7020, 8700, 1080);

} // namespace

FrmChoice::FrmChoice(Wizard& wizard)
    : Page(wizard, QStringLiteral("frm_choice"), QSize(10140, 8895)), m_wizard(wizard)
{
    createControls();
}

void FrmChoice::load()
{
    m_wizard.signUp = std::make_shared<StepsManager>(m_wizard.language, m_wizard.target);
    // The browser itself keeps the context menu and selection off on every document.
    m_browser->navigate(QUrl(offersUrl()));
    showBrandLogo(m_words, m_logo);
    loadTexts();
}

QString FrmChoice::offersUrl() const
{
    return serviceUrl(m_wizard.target, m_wizard.language, QStringLiteral("secure.premiummail"),
                      QStringLiteral("/services/content/packs.jsp?TYPE=ZORVAINSIDE"));
}

void FrmChoice::createControls()
{
    setPageColour(this, Qt::white);

    m_logo = pageLabel(this, QStringLiteral("Logo_Zorva"), QRect(360, 120, 2400, 900));

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    placeTwips(frame, BrowserFrame);
    m_browser = new WebBrowser(frame);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    placeTwips(m_browser, QRect(QPoint(0, 0), BrowserSize));
    connect(m_browser, &WebBrowser::certificateRefused, this,
            [this](const QUrl&, const QString& reason) {
                endOnUntrustedPage(m_flow, objectName(), reason);
            });

    m_free = offerButton("CdRelease_3_buttonFree", QStringLiteral("1"));
    m_max = offerButton("CdRelease_3_buttonMax", QStringLiteral("2"));
    m_personal = offerButton("CdRelease_3_buttonPersonal", QStringLiteral("3"));
    m_trial = offerButton("CdRelease_3_buttonTrial", QStringLiteral("4"));

    auto* tipsBox = new QFrame(this);
    tipsBox->setObjectName(QStringLiteral("tipsBox"));
    tipsBox->setStyleSheet(QStringLiteral(
        "#tipsBox { background-color: #fff6d5; border: 1px solid #e2b93b; border-radius: 10px; }"));
    placeTwips(tipsBox, TipsBox);
    m_tips = new QLabel(QStringLiteral("CdRelease_3_tips"), tipsBox);
    m_tips->setObjectName(QStringLiteral("CdRelease_3_tips"));
    m_tips->setWordWrap(true);
    auto* tipsLayout = new QVBoxLayout(tipsBox);
    tipsLayout->setContentsMargins(twipsToPixels(180), twipsToPixels(90), twipsToPixels(180),
                                   twipsToPixels(90));
    tipsLayout->addWidget(m_tips);

    m_back = new VinkoButton(this);
    m_back->setObjectName(QStringLiteral("buttonCancel"));
    m_back->move(twipsToPixels(360), twipsToPixels(8400));
    connect(m_back, &VinkoButton::Click, this, &FrmChoice::onBack);
}

vinkButtonYellow* FrmChoice::offerButton(const char* name, const QString& registrationType)
{
    auto* button = new vinkButtonYellow(this);
    button->setObjectName(QLatin1String(name));
    connect(button, &vinkButtonYellow::Click, this,
            [this, registrationType] { chooseOffer(registrationType); });
    return button;
}

void FrmChoice::loadTexts()
{
    for (vinkButtonYellow* button : {m_free, m_max, m_personal, m_trial})
        showWord(m_words, button, button->objectName());
    showWord(m_words, m_tips, QStringLiteral("CdRelease_3_tips"));
    showWord(m_words, m_back, QStringLiteral("btonBack"));
    titleFromWord(m_words, this, QStringLiteral("appname"));

    // Each offer button in the middle of its third of the comparison, the trial top right.
    vinkButtonYellow* const row[] = {m_free, m_max, m_personal};
    for (int i = 0; i < 3; ++i) {
        const int middle = BrowserFrame.left() + BrowserFrame.width() * (2 * i + 1) / 6;
        row[i]->move(twipsToPixels(middle - row[i]->twipsWidth() / 2),
                     twipsToPixels(OfferButtonsTop));
    }
    m_trial->move(0, twipsToPixels(480));
    alignNextButton(*this, *m_trial);
}

void FrmChoice::chooseOffer(const QString& registrationType)
{
    FrmRegistration& registration = m_flow.load<FrmRegistration>();
    registration.setTag(registrationType);
    registration.browse();
    m_flow.show<FrmRegistration>();
    m_flow.close(*this);
}

void FrmChoice::onBack()
{
    m_flow.showAfresh<FrmType>();
    m_flow.close(*this);
}

} // namespace zrv::setup
