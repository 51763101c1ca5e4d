#include "pages/FrmRegistration.h"

#include "Twips.h"
#include "VinkoBar.h"
#include "VinkoButton.h"
#include "browser/WebBrowser.h"
#include "config/SignUpCaptures.h"
#include "machine/Debug.h"
#include "pages/FrmChoice.h"
#include "pages/FrmRegistrationOk.h"
#include "pages/GuardedLoad.h"
#include "pages/Logo.h"
#include "pages/NextButton.h"
#include "pages/PageControls.h"
#include "pages/PageFlow.h"
#include "pages/UntrustedPage.h"
#include "pages/Wizard.h"
#include "signup/SignupFields.h"
#include "signup/StepsManager.h"
#include "ui/MessageBox.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace zrv::setup {
namespace {

const QString FormName = QStringLiteral("frm_registration");
int navigationTimeoutMs = FrmRegistration::DefaultNavigationTimeoutMs;

const QRect BrowserTwips(240, 1260, 9690, 6480);

} // namespace

void FrmRegistration::setNavigationTimeoutMs(int milliseconds)
{
    navigationTimeoutMs = milliseconds;
}

FrmRegistration::FrmRegistration(Wizard& wizard)
    : Page(wizard, FormName, QSize(10170, 8925)), m_wizard(wizard)
{
    createControls();
}

void FrmRegistration::load()
{
    // A page reached without the offer page still gets a step manager of its own.
    if (!m_wizard.signUp)
        m_wizard.signUp = std::make_shared<StepsManager>(m_wizard.language, m_wizard.target);
    steps()->initialize(m_browser);
    applyTexts();
}

StepsManager* FrmRegistration::steps() const
{
    return m_wizard.signUp.get();
}

void FrmRegistration::createControls()
{
    setPageColour(this, Qt::white);

    m_logo = designLabel(this, "Logo_Zorva", QRect(360, 240, 2400, 900), {});
    m_stepCounter = designLabel(this, "CdRelease_3_steps", QRect(6480, 600, 3360, 420), {});
    m_stepCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setBoldFont(m_stepCounter, 12);
    m_stepCounter->setStyleSheet(QStringLiteral("color: #0a58a8;"));

    m_browserFrame = new QFrame(this);
    m_browserFrame->setObjectName(QStringLiteral("Frame1"));
    m_browserFrame->setFrameShape(QFrame::Box);
    placeTwips(m_browserFrame, BrowserTwips);
    m_browser = new WebBrowser(m_browserFrame);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    m_browser->setGeometry(m_browserFrame->contentsRect());
    m_browser->hide();
    connect(m_browser, &WebBrowser::beforeNavigate, this, &FrmRegistration::onBeforeNavigate);
    connect(m_browser, &WebBrowser::navigateComplete, this, &FrmRegistration::onNavigateComplete);
    connect(m_browser, &WebBrowser::documentComplete, this, &FrmRegistration::onDocumentComplete);
    connect(m_browser, &WebBrowser::progressChange, this, &FrmRegistration::onProgressChange);
    connect(m_browser, &WebBrowser::certificateRefused, this,
            [this](const QUrl&, const QString& reason) {
                m_navigationTimer->stop();
                endOnUntrustedPage(m_flow, FormName, reason);
            });

    m_loadingPanel = new QFrame(this);
    m_loadingPanel->setObjectName(QStringLiteral("Frame2"));
    setPageColour(m_loadingPanel, Qt::white);
    placeTwips(m_loadingPanel, BrowserTwips);
    const int panelWidth = BrowserTwips.width();
    m_loadingTitle =
        designLabel(m_loadingPanel, "CdRelease_loading", QRect(0, 2040, panelWidth, 600),
                    QStringLiteral("Loading in progress ..."));
    m_loadingTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_loadingTitle->font();
    titleFont.setPointSizeF(20.25);
    m_loadingTitle->setFont(titleFont);
    m_loadingTitle->setStyleSheet(QStringLiteral("color: #0a58a8;"));
    m_wait = designLabel(m_loadingPanel, "CdRelease_2_wait",
                         QRect(240, 2760, panelWidth - 480, 700), {});
    m_wait->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_wait->setWordWrap(true);
    setBoldFont(m_wait);
    m_bar = new VinkoBar(m_loadingPanel);
    m_bar->setObjectName(QStringLiteral("VinkoBar1"));
    m_bar->move((twipsToPixels(panelWidth) - m_bar->width()) / 2, twipsToPixels(3720));
    m_bar->hide();

    const int buttonTop = twipsToPixels(8000);
    m_buttonCancel = new VinkoButton(this);
    m_buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    m_buttonCancel->move(twipsToPixels(360), buttonTop);
    connect(m_buttonCancel, &VinkoButton::Click, this, &FrmRegistration::onCancel);
    m_buttonNext = new VinkoButton(this);
    m_buttonNext->setObjectName(QStringLiteral("ButtonNext"));
    m_buttonNext->move(0, buttonTop);
    m_buttonNext->hide();
    connect(m_buttonNext, &VinkoButton::Click, this, &FrmRegistration::onNext);
    m_buttonBack = new VinkoButton(this);
    m_buttonBack->setObjectName(QStringLiteral("ButtonBack"));
    m_buttonBack->move(0, buttonTop);
    m_buttonBack->hide();
    connect(m_buttonBack, &VinkoButton::Click, this, &FrmRegistration::onBack);
    // The page hears Enter before its buttons do.
    for (VinkoButton* button : {m_buttonCancel, m_buttonBack, m_buttonNext})
        button->installEventFilter(this);

    m_navigationTimer = new QTimer(this);
    m_navigationTimer->setSingleShot(true);
    connect(m_navigationTimer, &QTimer::timeout, this, &FrmRegistration::onNavigationTimeout);
}

void FrmRegistration::applyTexts()
{
    showBrandLogo(m_words, m_logo);
    showWord(m_words, m_buttonNext, "btonNext");
    showWord(m_words, m_buttonBack, "btonBack");
    showWord(m_words, m_buttonCancel, "btoncancel");
    titleFromWord(m_words, this, QStringLiteral("frmRegistrationTitle"));
    showWord(m_words, m_loadingTitle, "CdRelease_loading");
    showWord(m_words, m_wait, "CdRelease_2_wait");
    alignNextButton(*this, *m_buttonNext);
    // Beside Next, with a small gap: the two never overlap whatever their texts.
    m_buttonBack->move(m_buttonNext->x() - m_buttonBack->width() - twipsToPixels(120),
                       m_buttonNext->y());
}

void FrmRegistration::browse()
{
    bool ok = false;
    const qint16 type = m_tag.toShort(&ok);
    if (ok)
        steps()->goRegistration(type);
    update();
}

void FrmRegistration::dispButton(bool backVisible, bool nextVisible)
{
    m_buttonBack->setVisible(backVisible);
    m_buttonNext->setVisible(nextVisible);
}

void FrmRegistration::manageButton()
{
    dispButton(steps()->ButtonBack, steps()->ButtonNext);
}

void FrmRegistration::showLoading(bool loading)
{
    m_loadingPanel->setVisible(loading);
    m_bar->setVisible(loading);
    m_browser->setVisible(!loading);
    if (loading)
        m_loadingPanel->raise();
}

void FrmRegistration::onBeforeNavigate(const QUrl& url, bool* cancel)
{
    const QString address = url.toString();
    if (address.contains(QLatin1String("popup")))
        return;
    // The trial of the search product is not the sign-up's: the page stays.
    if (address.contains(QLatin1String("search/zorvapro_trial/"))) {
        *cancel = true;
        return;
    }
    showLoading(true);
    m_stepCounter->clear();
    m_navigationTimer->start(navigationTimeoutMs);
    steps()->setPassword([](const QString&) {});
}

void FrmRegistration::onNavigateComplete()
{
    // An error page is left once it has loaded: the browser ignores Back while the
    // page is still coming in.
    if (!steps()->isPageError())
        m_browser->show();
}

void FrmRegistration::onDocumentComplete()
{
    m_navigationTimer->stop();
    if (steps()->isPageError()) {
        trace(QStringLiteral("sign-up error page"));
        if (m_browser->canGoBack()) {
            m_browser->goBack();
            return;
        }
        m_browser->show();
    }
    QPointer<FrmRegistration> self(this);
    steps()->pageAnalyzer([self] {
        if (!self || !self->steps())
            return;
        StepsManager& steps = *self->steps();
        self->m_stepCounter->setText(stepText(steps.getSteps()) + QLatin1Char('/') +
                                     stepText(steps.totalSteps));
        self->m_loadingPanel->hide();
        self->m_bar->hide();
        self->m_browser->show();
        // An error page with nothing behind it: Back leads to the offer page, Cancel stays.
        if (steps.isPageError())
            self->dispButton(true, false);
        else
            self->manageButton();
    });
}

void FrmRegistration::onProgressChange(int progress, int progressMax)
{
    try {
        m_bar->setMax(progressMax);
        m_bar->SetValue(progress);
    } catch (const std::exception& e) {
        trace(QStringLiteral("progress: ") + QString::fromUtf8(e.what()));
    }
}

void FrmRegistration::onNavigationTimeout()
{
    m_browser->stop();
    QString text, title;
    try {
        text = m_words.getWord(QStringLiteral("connectionFailed"));
        title = m_words.getWord(QStringLiteral("appname"));
    } catch (const std::exception& e) {
        trace(QStringLiteral("connectionFailed: ") + QString::fromUtf8(e.what()));
    }
    showLoading(false);
    dispButton(true, false);
    msgBox(text, MsgBox::Exclamation, title, FormName + QStringLiteral(".noAnswer"));
}

void FrmRegistration::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        m_buttonNext->isVisible()) {
        onNext();
        return;
    }
    Page::keyPressEvent(event);
}

bool FrmRegistration::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            m_buttonNext->isVisible()) {
            onNext();
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

void FrmRegistration::capture(QList<std::function<void(std::function<void()>)>> captures,
                              std::function<void()> then)
{
    if (captures.isEmpty()) {
        then();
        return;
    }
    auto first = captures.takeFirst();
    QPointer<FrmRegistration> self(this);
    first([self, captures, then] {
        if (self)
            self->capture(captures, then);
    });
}

void FrmRegistration::onNext()
{
    if (m_nextRunning)
        return;
    m_nextRunning = true;
    update();
    dispButton(false, false);
    StepsManager* manager = steps();
    const NextStepPlan plan =
        nextStepPlan(manager->getSteps(), manager->totalSteps, manager->getTypeRegistration());
    // Each capture answers before the next one starts, and all before the page moves.
    QList<std::function<void(std::function<void()>)>> captures;
    for (const SignUpCapture what : plan.captures) {
        if (what == SignUpCapture::Password)
            captures << [manager](std::function<void()> done) {
                manager->setPassword([done](const QString&) { done(); });
            };
        else
            captures << [manager](std::function<void()> done) {
                manager->setEmaill([done](const QString&) { done(); });
            };
    }
    if (plan.leavesSignUp) {
        capture(captures, [this] {
            m_nextRunning = false;
            m_flow.showAfresh<FrmRegistrationOk>();
            m_flow.close(*this);
        });
        return;
    }
    capture(captures, [this, manager] {
        showLoading(true);
        QPointer<FrmRegistration> self(this);
        manager->NextStep([self](bool submitted) {
            if (!self)
                return;
            self->m_nextRunning = false;
            if (!submitted)
                self->submitFailed();
        });
    });
}

void FrmRegistration::submitFailed()
{
    trace(QStringLiteral("sign-up page: the submit script failed"));
    m_browser->goBack();
    m_loadingPanel->hide();
    m_bar->hide();
    m_browser->show();
}

void FrmRegistration::onBack()
{
    if (qRound(steps()->getSteps() * 10) == 10 || !m_browser->canGoBack()) {
        leaveToOfferPage();
        return;
    }
    m_browser->goBack();
}

void FrmRegistration::leaveToOfferPage()
{
    m_flow.showAfresh<FrmChoice>();
    m_flow.close(*this);
}

void FrmRegistration::onCancel()
{
    QString text, title;
    try {
        text = m_words.getWord(QStringLiteral("cancelZorvaInsideDesc"));
        title = m_words.getWord(QStringLiteral("appname"));
    } catch (const std::exception& e) {
        trace(QStringLiteral("cancelZorvaInsideDesc: ") + QString::fromUtf8(e.what()));
    }
    if (msgBox(text, MsgBox::YesNo, title, FormName + QStringLiteral(".cancel")) == MsgBox::Yes)
        m_flow.endProgram(PageFlow::Cancelled);
}

} // namespace zrv::setup
