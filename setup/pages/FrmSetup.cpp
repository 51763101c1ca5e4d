/*
 * Lets the user choose what to install and where, then runs the install and hands over to the
 * success page. The constructor and createControls build the option rows, the folder choice and
 * the buttons. load puts in the dictionary texts, and layOut then fits the controls around texts
 * of any length. Install now reads the choices on the application thread, hides the choice
 * controls and starts an InstallThread that calls runInstallation. While a run exists, Cancel and
 * the close box both go through askToCancel. onRunFinished either ends the program or, through
 * finishRun, shows FrmSuccess, which the run can adapt through SuccessPageMailClients.
 */
#include "pages/FrmSetup.h"

#include "Artwork.h"
#include "Picture.h"
#include "Twips.h"
#include "VinkoBar.h"
#include "VinkoBull.h"
#include "VinkoButton.h"
#include "VinkoOption.h"
#include "com/QObjectDispatch.h"
#include "install/InstallRun.h"
#include "install/Installation.h"
#include "install/SystemFolders.h"
#include "pages/FrmSuccess.h"
#include "pages/FrmWelcome.h"
#include "pages/GuardedLoad.h"
#include "pages/HotSpot.h"
#include "pages/InstallThread.h"
#include "pages/NextButton.h"
#include "pages/PageControls.h"
#include "pages/ShowMessage.h"
#include "pages/Wizard.h"
#include "ui/ApplicationThread.h"
#include "ui/MessageBox.h"
#include "widgets/FolderChooser.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

namespace zrv::setup {
namespace {

// Every position and size below is in twips, which placeTwips and twipsToPixels turn into pixels;
// 7185 is the page width given to Page in the constructor.
constexpr int Margin = 360;
constexpr int BoxLeft = 480;
constexpr int LabelLeft = 840;
// A label is taller than the box beside it: it starts higher to share its middle.
constexpr int LabelAboveBox = 50;
constexpr int LabelHeight = 300;
constexpr QSize BoxTwips(195, 195);

// The width of 7185 - 2 * 360 = 6465 leaves the same margin on both sides of the info text.
constexpr QRect InfoTwips(Margin, 1260, 7185 - 2 * Margin, 420);
// The tops of the three option rows, 360 twips apart. Row 0 is the item that is always installed;
// rows 1 and 2 hold the two paid options.
constexpr int OptionTops[] = {1800, 2160, 2520};
constexpr int CaptionWidth = 3240;
constexpr int MoreInfoLeft = 4200;
constexpr int BubbleBelowLink = 100;

constexpr int QuestionTop = 3000;
constexpr int QuestionGap = 15;
// The default-folder row and the own-folder row. The progress bar shares the first top, 3420,
// which works because showRunLayout hides the folder rows before it shows the bar.
constexpr int FolderTops[] = {3420, 3840};
constexpr QSize FolderTwips(2700, LabelHeight);
constexpr int BesideFolderLabel = 50;
// The Browse button is raised by half of this above the own-folder label: 3840 - 50 - 35 = 3755
// twips.
constexpr int ButtonAboveBox = 70;
constexpr QPoint BarTwips(BoxLeft, 3420);

// The gap from the right edge that alignNextButton keeps for Install now, and the gap that
// alignBeforeNext leaves between Back and Install now.
constexpr int InstallNowMargin = 400;
constexpr int BackBeforeInstallNow = 50;

const QColor LinkColour(0x1b, 0x5f, 0xb0);
const QString DesignFolder = QStringLiteral("C:\\program files");
const QString ChooserTitle = QStringLiteral("choose setup path ...");

// The empty box faded: an option that this account is not offered.
QPixmap greyedBox()
{
    const QPixmap box = artwork("check_empty");
    // The pixmap is filled with transparency first because a new QPixmap's contents are undefined;
    // only the box, at 35% opacity, is then drawn onto it.
    QPixmap faded(box.size());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.35);
    painter.drawPixmap(0, 0, box);
    return faded;
}

// Places an image in a 195 by 195 twip box at the box column, at the given top.
Picture* boxPicture(QWidget* page, const char* name, const QPixmap& image, int top)
{
    auto* picture = new Picture(QLatin1String(name), image, page);
    placeTwips(picture, QRect(QPoint(BoxLeft, top), BoxTwips));
    return picture;
}

// Several controls share one object name, such as the three SetupCaptionOption labels and the two
// option1 options. The "Index" property tells them apart.
template <class Control> void setIndex(Control* control, int index)
{
    control->setProperty("Index", index);
}

// The success page's list of mail clients, on the very page that shows next. The run
// adapts it from its own thread; the page lives on the application's.
class SuccessPageMailClients final : public MailClientList
{
public:
    // The lock and hide calls below change FrmSuccess's mail client list, as lockMailClient and
    // hideMailClients in FrmSuccess.cpp show.
    explicit SuccessPageMailClients(PageFlow& flow) : m_flow(flow) {}

    void lockOfficeOutlook() override
    {
        onPage([](FrmSuccess& page) { page.lockMailClient(MailClient::OfficeOutlook); });
    }
    void lockOutlookExpress() override
    {
        onPage([](FrmSuccess& page) { page.lockMailClient(MailClient::OutlookExpress); });
    }
    void hide() override
    {
        onPage([](FrmSuccess& page) { page.hideMailClients(); });
    }

private:
    // The lambda captures the flow by pointer and the adapter as a plain function pointer, not
    // this. The queued call therefore does not depend on this object, which is only a local in the
    // run's lambda.
    void onPage(void (*adapt)(FrmSuccess&))
    {
        callOnApplicationThread([flow = &m_flow, adapt] { adapt(flow->load<FrmSuccess>()); });
    }

    PageFlow& m_flow;
};

} // namespace

FrmSetup::FrmSetup(Wizard& wizard)
    : Page(wizard, QStringLiteral("frmSetup"), QSize(7185, 6360)), m_wizard(wizard),
      m_steps(*this, m_words, WizardStep::SetUp)
{
    createControls();
    // Both paid options start ticked; after sign-up, offerPaidOptions may turn them off and hide
    // them.
    for (VinkoOption* option : m_paidOptions)
        option->setValue(true);
    for (VinkoOption* option : m_folderOptions)
        option->setOptionMode(true);
    // The default folder starts chosen, so ownFolderChosen is false and Browse, hidden in
    // createFolderChoice, stays hidden until option 1 is ticked.
    m_folderOptions[0]->setValue(true);
    m_folderOptions[1]->setValue(false);
    m_bar->init(12);
}

// layOut has to come after loadTexts because it sizes the labels to the texts that loadTexts puts
// in.
void FrmSetup::load()
{
    if (FrmWelcome* welcome = m_flow.find<FrmWelcome>())
        m_flow.close(*welcome);
    m_steps.load();
    loadTexts();
    layOut();
}

void FrmSetup::createControls()
{
    setWindowTitle(QStringLiteral("Set up"));
    m_info =
        designLabel(this, "SetupLabelInfo", InfoTwips, QStringLiteral("Choose what to install."));
    m_info->setWordWrap(true);
    createOptions();
    createFolderChoice();

    // The bar stays hidden until showRunLayout, which first hides the folder rows that it
    // overlaps.
    m_bar = new VinkoBar(this);
    m_bar->setObjectName(QStringLiteral("VinkoBar1"));
    m_bar->move(twipsToPixels(BarTwips.x()), twipsToPixels(BarTwips.y()));
    m_bar->hide();

    // Back and Install now take their places beside the right edge once their texts are known.
    const int top = m_steps.buttonTop();
    m_btonCancel = designButton<VinkoButton>(this, "btonCancel", QPoint(Margin, top),
                                             QStringLiteral("Cancel"));
    m_btonBack =
        designButton<VinkoButton>(this, "btonBack", QPoint(0, top), QStringLiteral("Back"));
    m_btonInstallNow = designButton<VinkoButton>(this, "btonInstallNow", QPoint(0, top),
                                                 QStringLiteral("Install now"));
    // Before a run exists, Cancel ends the program as cancelled. During a run, it asks first.
    connect(m_btonCancel, &VinkoButton::Click, this, [this] {
        if (m_run)
            askToCancel();
        else
            m_flow.endProgram(PageFlow::Cancelled);
    });
    connect(m_btonBack, &VinkoButton::Click, this, &FrmSetup::onBack);
    connect(m_btonInstallNow, &VinkoButton::Click, this, &FrmSetup::installNow);

    // Created last, the bubble lies above everything it may cover.
    m_bubble = new VinkoBull(this);
    m_bubble->setObjectName(QStringLiteral("infoBul"));
    m_bubble->hide();
    connect(m_bubble, &VinkoBull::Click, m_bubble, &QWidget::hide);
    // Mouse tracking on the page and on its background Image1 lets moves with no button pressed
    // reach mouseMoveEvent, which hides the bubble.
    setMouseTracking(true);
    if (auto* background =
            findChild<QWidget*>(QStringLiteral("Image1"), Qt::FindDirectChildrenOnly))
        background->setMouseTracking(true);
}

void FrmSetup::createOptions()
{
    const char* designCaptions[] = {"Zorva Inside", "Outlook Express account",
                                    "Office Outlook toolbar"};
    for (int i = 0; i < 3; ++i) {
        // The caption is raised 50 twips above its row, so row 0's caption starts at 1800 - 50 =
        // 1750.
        const int top = OptionTops[i] - LabelAboveBox;
        m_captions[i] = designLabel(this, "SetupCaptionOption",
                                    QRect(LabelLeft, top, CaptionWidth, LabelHeight),
                                    QString::fromLatin1(designCaptions[i]));
        setIndex(m_captions[i], i);

        auto* link = new HotSpot(QStringLiteral("more info"), this);
        link->setObjectName(QStringLiteral("setupLabelMoreInfo"));
        setIndex(link, i);
        // The link runs from twip 4200 to the right margin, a width of 7185 - 4200 - 360 = 2625
        // twips.
        placeTwips(link, QRect(MoreInfoLeft, top, 7185 - MoreInfoLeft - Margin, LabelHeight));
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
        setTextColour(link, LinkColour);
        link->setCursor(Qt::PointingHandCursor);
        connect(link, &HotSpot::Click, this, [this, i] { showInfo(i); });
        m_moreInfo[i] = link;
    }

    // Row 0 has no option to click: it shows only a ticked picture.
    m_alwaysInstalled = boxPicture(this, "Image4", artwork("check_ticked"), OptionTops[0]);
    const char* optionNames[] = {"VinkoOption2", "VinkoOption1"};
    // The faded box is built once, and both greyed pictures share it.
    const QPixmap greyed = greyedBox();
    // m_paidOptions[row] sits on option row row + 1, so paid row 0 is option row 1 (VinkoOption2)
    // and paid row 1 is option row 2 (VinkoOption1). The greyed picture in the same place stays
    // hidden until offerPaidOptions(false).
    for (int row = 0; row < 2; ++row) {
        auto* option = new VinkoOption(this);
        option->setObjectName(QLatin1String(optionNames[row]));
        option->move(twipsToPixels(BoxLeft), twipsToPixels(OptionTops[row + 1]));
        m_paidOptions[row] = option;
        m_paidOptionsDisabled[row] =
            boxPicture(this, "imgOptsetup2disable", greyed, OptionTops[row + 1]);
        setIndex(m_paidOptionsDisabled[row], row);
        m_paidOptionsDisabled[row]->hide();
    }
}

void FrmSetup::createFolderChoice()
{
    // Both questions start at the same place with width 0; layOut sizes them to their texts and
    // moves the second one after the first.
    m_questions[0] =
        designLabel(this, "SetupLabelQuestion", QRect(Margin, QuestionTop, 0, LabelHeight),
                    QStringLiteral("Where do you want to install?"));
    m_questions[1] =
        designLabel(this, "SetupLabelQuestion", QRect(Margin, QuestionTop, 0, LabelHeight),
                    QStringLiteral("   Choose a folder."));
    for (int i = 0; i < 2; ++i) {
        setBoldFont(m_questions[i]);
        setIndex(m_questions[i], i);
    }

    const char* designTexts[] = {"In the default folder", "In this folder:"};
    for (int i = 0; i < 2; ++i) {
        auto* option = new VinkoOption(this);
        option->setObjectName(QStringLiteral("option1"));
        setIndex(option, i);
        option->move(twipsToPixels(BoxLeft), twipsToPixels(FolderTops[i]));
        connect(option, &VinkoOption::Click, this, [this, i] { onFolderOptionClicked(i); });
        m_folderOptions[i] = option;

        m_folderLabels[i] =
            designLabel(this, "SetupChoosePath",
                        QRect(LabelLeft, FolderTops[i] - LabelAboveBox, 0, LabelHeight),
                        QString::fromLatin1(designTexts[i]));
        setIndex(m_folderLabels[i], i);
    }

    // Only the folder chooser fills it.
    m_folder = new QLineEdit(DesignFolder, this);
    m_folder->setObjectName(QStringLiteral("Combo1"));
    m_folder->setReadOnly(true);
    m_folder->setFocusPolicy(Qt::NoFocus);
    // The box starts at x 0; layOut moves it to just after the own-folder label. The Browse button
    // below is placed the same way.
    placeTwips(m_folder, QRect(QPoint(0, FolderTops[1] - LabelAboveBox), FolderTwips));

    m_btonBrowse = designButton<VinkoButton>(
        this, "btonBrowse", QPoint(0, FolderTops[1] - LabelAboveBox - ButtonAboveBox / 2),
        QStringLiteral("..."));
    m_btonBrowse->hide();
    connect(m_btonBrowse, &VinkoButton::Click, this, &FrmSetup::onBrowse);
}

void FrmSetup::loadTexts()
{
    showWord(m_words, m_info, QStringLiteral("SetupLabelInfo"));
    for (int i = 0; i < 3; ++i) {
        // The captions use the keys SetupCaptionOption1 to 3, while all three links share the
        // single key setupLabelMoreInfo.
        showWord(m_words, m_captions[i], QStringLiteral("SetupCaptionOption%1").arg(i + 1));
        showWord(m_words, m_moreInfo[i], QStringLiteral("setupLabelMoreInfo"));
    }
    showWord(m_words, m_questions[0], QStringLiteral("SetupLabelQuestion1"));
    showWord(m_words, m_questions[1], QStringLiteral("SetupLabelQuestion2"), QStringLiteral("   "));
    for (int i = 0; i < 2; ++i)
        showWord(m_words, m_folderLabels[i], QStringLiteral("SetupChoosePath%1").arg(i + 1));
    showOwnWord(m_words, m_btonCancel);
    showOwnWord(m_words, m_btonBack);
    showOwnWord(m_words, m_btonInstallNow);
    m_btonInstallNow->setBold(true);
    titleFromWord(m_words, this, QStringLiteral("lblSetup"));
}

void FrmSetup::layOut()
{
    // Texts of any length: the labels fit them, the controls after them follow.
    for (QLabel* label : {m_questions[0], m_questions[1], m_folderLabels[0], m_folderLabels[1]})
        label->adjustSize();
    for (HotSpot* link : m_moreInfo)
        link->adjustSize();
    const QLabel* first = m_questions[0];
    // The second question goes 15 twips after the first one's right edge, on the same top.
    m_questions[1]->move(first->x() + first->width() + twipsToPixels(QuestionGap), first->y());
    const QLabel* ownFolder = m_folderLabels[1];
    m_folder->move(ownFolder->x() + ownFolder->width() + twipsToPixels(BesideFolderLabel),
                   m_folder->y());
    m_btonBrowse->move(m_folder->x() + m_folder->width() + twipsToPixels(BesideFolderLabel),
                       m_btonBrowse->y());

    // Back is placed from the left edge that Install now receives, so Install now has to be
    // aligned first.
    const int installNowLeft = alignNextButton(*this, *m_btonInstallNow, InstallNowMargin);
    alignBeforeNext(*m_btonBack, installNowLeft, BackBeforeInstallNow);
}

void FrmSetup::offerPaidOptions(bool offered)
{
    for (int row = 0; row < 2; ++row) {
        // Clearing the value as well as hiding the option means installNow, which reads value(),
        // never asks for an option the account is not offered.
        m_paidOptions[row]->setValue(offered);
        m_paidOptions[row]->setVisible(offered);
        m_paidOptionsDisabled[row]->setVisible(!offered);
    }
}

void FrmSetup::mouseMoveEvent(QMouseEvent* event)
{
    m_bubble->hide();
    Page::mouseMoveEvent(event);
}

void FrmSetup::onFolderOptionClicked(int index)
{
    // The other option is set to the opposite of the clicked one. For example, if clicking option
    // 1 makes its value true, option 0 becomes false. Browse follows option 1 only.
    m_folderOptions[1 - index]->setValue(!m_folderOptions[index]->value());
    m_btonBrowse->setVisible(m_folderOptions[1]->value());
}

void FrmSetup::showInfo(int index)
{
    // The bubble text comes from the key SetupLabelOption1 to 3, matching the link's row.
    m_bubble->setLabel(m_words.dictionaryText(QStringLiteral("SetupLabelOption%1").arg(index + 1)));
    const HotSpot* link = m_moreInfo[index];
    // The bubble goes to the link's left edge, 100 twips below the link's top. raise keeps it
    // above the controls created after it.
    m_bubble->move(link->x(), link->y() + twipsToPixels(BubbleBelowLink));
    m_bubble->raise();
    m_bubble->show();
}

void FrmSetup::onBrowse()
{
    const QString chosen = browseForFolder(this, ChooserTitle);
    // An empty choice puts the program files folder in the box instead of leaving it blank.
    m_folder->setText(chosen.isEmpty() ? programFilesFolder() : chosen);
}

void FrmSetup::onBack()
{
    // The page is hidden before the welcome page is shown again, and it is closed only after that.
    hide();
    m_flow.showAfresh<FrmWelcome>();
    m_flow.close(*this);
}

bool FrmSetup::ownFolderChosen() const
{
    // Only option 0 is read; onFolderOptionClicked keeps option 1 as its opposite.
    return !m_folderOptions[0]->value();
}

void FrmSetup::installNow()
{
    // A second click while a run exists starts nothing.
    if (m_run)
        return;
    showRunLayout();
    showWord(m_words, m_info, QStringLiteral("Installinprogress"));

    // Read here, before the run starts: the wizard's parts are the run's until it ends.
    const QString parentFolder = ownFolderChosen() ? m_folder->text() : programFilesFolder();
    const InstallOptions options{m_paidOptions[0]->value(), m_paidOptions[1]->value()};
    const InstallParts parts{m_wizard.account, m_wizard.language, m_wizard.target, showMessage};
    // The lambda runs on the InstallThread and holds only copies made here. SuccessPageMailClients
    // is built inside the lambda, so it lives only as long as the runInstallation call.
    m_run = new InstallThread(
        [this, parentFolder, options, parts,
         bar = QObjectDispatch::wrap(m_bar)](const RunCancellation& cancellation) {
            SuccessPageMailClients successPage(m_flow);
            return runInstallation(parentFolder, bar, options, successPage, parts, cancellation);
        },
        this);
    connect(m_run, &InstallThread::finished, this, &FrmSetup::onRunFinished);
    // This forwards the run's signal as the page's own downloadsStarting signal.
    connect(m_run, &InstallThread::downloadsStarting, this, &FrmSetup::downloadsStarting);
    m_run->start();
}

void FrmSetup::askToCancel()
{
    // Asking is skipped while a question is already open, once the run has been cancelled, and
    // once the run has finished.
    if (m_askingToCancel || m_run->cancelled() || m_run->isFinished())
        return;
    m_askingToCancel = true;
    // The page can be deleted while the question is open. The guarded pointer detects this, and
    // then no member is touched.
    const QPointer<FrmSetup> self(this);
    const int answer =
        msgBox(QStringLiteral("Do you want to stop the installation? Everything it has changed on "
                              "this computer will be undone."),
               MsgBox::YesNo | MsgBox::Question | MsgBox::DefaultButton2,
               QStringLiteral("Zorva Inside"), QStringLiteral("frmSetup.cancelInstall"));
    if (!self)
        return;
    // The flag is cleared first because onRunFinished returns early while it is set. A finished
    // signal that arrived during the question was dropped for that reason, and the queued call
    // below makes up for it.
    m_askingToCancel = false;
    if (answer == MsgBox::Yes) {
        m_run->cancel();
        m_btonCancel->setEnabled(false);
    }
    // The run may have ended while the question was open: the answer decides how, once
    // the click or close that asked has been dealt with.
    if (m_run->isFinished())
        QMetaObject::invokeMethod(this, &FrmSetup::onRunFinished, Qt::QueuedConnection);
}

bool FrmSetup::closeBoxEndsProgram()
{
    // With no run, the close box ends the program. During a run, it asks instead and keeps the
    // page open.
    if (!m_run)
        return true;
    askToCancel();
    return false;
}

void FrmSetup::closeEvent(QCloseEvent* event)
{
    Page::closeEvent(event);
    // Nothing of the run may change the machine once the page has gone.
    if (event->isAccepted() && m_run)
        m_run->stop();
}

void FrmSetup::onRunFinished()
{
    if (m_askingToCancel)
        return;
    const InstallRunResult& result = m_run->result();
    // A cancel from the user or a Cancelled end from the run both end the program as cancelled;
    // EndProgram counts as failed; any other end goes to finishRun with the run's failure list.
    if (m_run->cancelled() || result.end == InstallRunResult::End::Cancelled)
        m_flow.endProgram(PageFlow::Cancelled);
    else if (result.end == InstallRunResult::End::EndProgram)
        m_flow.endProgram(PageFlow::Failed);
    else
        finishRun(result.failures);
}

void FrmSetup::showRunLayout()
{
    m_bar->show();
    // The choice controls go away during the run, leaving the bar, the info text, Cancel and the
    // option captions.
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_questions[0], m_questions[1], m_folderLabels[0], m_folderLabels[1],
             m_folderOptions[0], m_folderOptions[1], m_folder, m_btonBrowse, m_btonBack,
             m_btonInstallNow, m_alwaysInstalled, m_paidOptions[0], m_paidOptions[1],
             m_paidOptionsDisabled[0], m_paidOptionsDisabled[1]})
        control->hide();
    // Of the options that need a paying account, only those chosen stay listed.
    for (int row = 0; row < 2; ++row) {
        const bool chosen = m_paidOptions[row]->value();
        // Paid row n maps to caption and link n + 1, so an option that was not chosen loses both
        // its caption and its link.
        m_captions[row + 1]->setVisible(chosen);
        m_moreInfo[row + 1]->setVisible(chosen);
    }
    // repaint paints at once, before installNow goes on to start the run, whereas update would
    // wait for the event loop.
    repaint();
}

void FrmSetup::finishRun(const QStringList& failures)
{
    // Any failure ends the program as failed, after a message that lists each failure on its own
    // line.
    if (!failures.isEmpty()) {
        msgBox(QStringLiteral("Zorva Inside could not be installed.\n\n") + failures.join(u'\n'),
               MsgBox::OkOnly | MsgBox::Critical, QStringLiteral("Zorva Inside"),
               QStringLiteral("frmSetup.installFailed"));
        m_flow.endProgram(PageFlow::Failed);
        return;
    }
    showWord(m_words, m_info, QStringLiteral("Installfinish"));
    FrmSuccess& success = m_flow.show<FrmSuccess>();
    m_flow.close(*this);
    // This runs after the success page is shown. FrmSuccess counts what it has already reported,
    // so its finish repeats only newer extras.
    success.tellExtrasNotDone();
}

} // namespace zrv::setup
