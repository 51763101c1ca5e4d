/*
 * Implements a timed checking page. On load it shows a progress picture in the embedded browser,
 * clears its row of check marks and starts a timer that ticks one mark per interval, then moves to
 * the type page once every mark is ticked. Controls and texts are set up once in the constructor,
 * while load runs each time the page is shown. The tick interval is a static shared by all
 * instances and read only when the timer is created, so setTickIntervalMs must run before
 * construction to take effect. The constructor hides Next, so the timer's last tick moves on; Back
 * returns to the language page.
 */
#include "pages/FrmCheking.h"

#include "Artwork.h"
#include "Twips.h"
#include "VinkoButton.h"
#include "browser/WebBrowser.h"
#include "config/ServiceProfileSetting.h"
#include "pages/FrmChoice.h"
#include "pages/FrmSelectLanguage.h"
#include "pages/FrmType.h"
#include "pages/GuardedLoad.h"
#include "pages/Logo.h"
#include "pages/NextButton.h"
#include "pages/PageControls.h"
#include "pages/Wizard.h"

#include <QLabel>
#include <QTimer>

namespace zrv::setup {
namespace {

// Shared by every instance; a change reaches only timers created after it.
int s_tickIntervalMs = FrmCheking::DefaultTickIntervalMs;

constexpr int FirstLineTop = 2400;
constexpr int LineSpacing = 600;
constexpr int MarkSize = 195;
// The progress picture is 160 x 14 pixels; the document's margin goes around it.
const QRect ProgressFrame(3690, 5040, 2700, 450);

// A label that shows its own name until its text is loaded.
QLabel* label(QWidget* page, const QString& name, const QRect& twips)
{
    return pageLabel(page, name, twips, name);
}

QLabel* mark(QWidget* page, const QString& name, const char* artworkName, int line)
{
    return pictureLabel(page, name, artwork(artworkName),
                        QRect(600, FirstLineTop + line * LineSpacing + 45, MarkSize, MarkSize));
}

} // namespace

FrmCheking::FrmCheking(Wizard& wizard)
    : Page(wizard, QStringLiteral("frm_cheking"), QSize(10080, 7170)), m_target(wizard.target)
{
    // The controls must exist before loadTexts fills them with words.
    createControls();
    loadTexts();
    m_next->hide();
}

void FrmCheking::load()
{
    showProgress();
    m_flow.load<FrmChoice>();
    showBrandLogo(m_words, m_logo);
    alignNextButton(*this, *m_next);
    // The marks are cleared and the counter zeroed before the timer starts, so a page shown again
    // replays from the first row.
    for (int i = 0; i < MarkCount; ++i)
        setMarkTicked(i, false);
    m_counter = 0;
    m_timer->start();
}

void FrmCheking::setTickIntervalMs(int milliseconds)
{
    s_tickIntervalMs = milliseconds;
}

int FrmCheking::tickIntervalMs()
{
    return s_tickIntervalMs;
}

QString FrmCheking::progressDocument(const QString& pictureUrl)
{
    return QStringLiteral("<html><head></head><style> "
                          "body{background-color:#c8e7ff}.boxblock{background-color:#fff}"
                          "</style><body scroll='no'><img src='") +
           pictureUrl + QStringLiteral("'/></body></html>");
}

void FrmCheking::createControls()
{
    setPageColour(this, Qt::white);

    // A child of the page: whatever closes the page stops its ticks.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // The interval is read only here; a later setTickIntervalMs does not change this timer.
    m_timer->setInterval(s_tickIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &FrmCheking::onTick);

    m_logo = label(this, QStringLiteral("Logo_Zorva"), QRect(360, 240, 2400, 900));
    // The logo starts empty, and showBrandLogo fills it on each load.
    m_logo->clear();
    m_title = label(this, QStringLiteral("CdRelease_2_title"), QRect(360, 1260, 9360, 660));
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(20.25);
    m_title->setFont(titleFont);
    setTextColour(m_title, QColor(0x0a, 0x58, 0xa8));
    for (int i = 0; i < MarkCount; ++i) {
        // Object names carry the row index, as in "checked(0)", while caption keys count from 1,
        // so row 0 uses CdRelease_2_caption1.
        const QString index = QStringLiteral("(%1)").arg(i);
        m_unchecked[i] = mark(this, QStringLiteral("unchecked") + index, "check_empty", i);
        m_checked[i] = mark(this, QStringLiteral("checked") + index, "check_ticked", i);
        m_captions[i] = label(this, QStringLiteral("CdRelease_2_caption%1").arg(i + 1),
                              QRect(960, FirstLineTop + i * LineSpacing, 8760, 300));
    }
    m_wait = label(this, QStringLiteral("CdRelease_2_wait"), QRect(360, 4500, 9360, 300));
    m_wait->setAlignment(Qt::AlignCenter);
    QFont bold = m_wait->font();
    bold.setBold(true);
    m_wait->setFont(bold);

    m_browser = new WebBrowser(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    placeTwips(m_browser, ProgressFrame);

    m_back = new VinkoButton(this);
    m_back->setObjectName(QStringLiteral("VinkoButton2"));
    m_back->move(twipsToPixels(360), twipsToPixels(6480));
    connect(m_back, &VinkoButton::Click, this, &FrmCheking::onBack);
    m_next = new VinkoButton(this);
    m_next->setObjectName(QStringLiteral("VinkoButton1"));
    // x is 0 here; alignNextButton places it horizontally on each load.
    m_next->move(0, twipsToPixels(6480));
    connect(m_next, &VinkoButton::Click, this, &FrmCheking::onNext);
}

void FrmCheking::loadTexts()
{
    showWord(m_words, m_title, QStringLiteral("CdRelease_2_title"));
    for (QLabel* caption : m_captions)
        showWord(m_words, caption, caption->objectName());
    // Any "rsquo;" in the second caption's dictionary text becomes an apostrophe.
    m_captions[1]->setText(
        m_captions[1]->text().replace(QLatin1String("rsquo;"), QLatin1String("'")));
    showWord(m_words, m_wait, QStringLiteral("CdRelease_2_wait"));
    showWord(m_words, m_next, QStringLiteral("btonNext"));
    showWord(m_words, m_back, QStringLiteral("btonBack"));
    titleFromWord(m_words, this, QStringLiteral("appname"));
}

void FrmCheking::showProgress()
{
    const QUrl picture(serviceProfile().progressImageUrl(m_target.platform));
    m_browser->setHtml(progressDocument(picture.toString()),
                       picture.resolved(QUrl(QStringLiteral("/"))));
}

void FrmCheking::closeEvent(QCloseEvent* event)
{
    // The page goes later than it closes; no tick may act in between.
    m_timer->stop();
    Page::closeEvent(event);
}

void FrmCheking::setMarkTicked(int index, bool ticked)
{
    m_checked[index]->setVisible(ticked);
    m_unchecked[index]->setVisible(!ticked);
}

// The first tick (counter 0) only waits. Ticks 1 to MarkCount tick marks 0 to MarkCount - 1, and
// tick MarkCount + 1 moves on, so with 3 marks the page leaves on the fifth tick.
void FrmCheking::onTick()
{
    const qint16 counter = m_counter;
    if (counter >= 1 && counter <= MarkCount) {
        setMarkTicked(counter - 1, true);
    } else if (counter == MarkCount + 1) {
        // Stopping before onNext keeps a later tick from opening the next page a second time.
        m_timer->stop();
        onNext();
    }
    ++m_counter;
}

void FrmCheking::onNext()
{
    m_flow.showAfresh<FrmType>();
    m_flow.close(*this);
}

void FrmCheking::onBack()
{
    m_flow.showAfresh<FrmSelectLanguage>();
    m_flow.close(*this);
}

} // namespace zrv::setup
