/*
 * The closing page offers desktop shortcuts, the mail client to open and a help link. Sign-up
 * adapts it through offerPaidOptions, and the install run adapts it through lockMailClient and
 * hideMailClients. Later and Restart Now both call finish, and only Restart Now asks it to open
 * the mail client. finish creates the shortcuts, commits the installation, starts the tray
 * application, optionally opens the mail client, reports any extras that were not done, and ends
 * the program as finished. tellExtrasNotDone counts what it has already reported, so repeated
 * calls add only new entries.
 */
#include "pages/FrmSuccess.h"

#include "Twips.h"
#include "VinkoButton.h"
#include "VinkoOption.h"
#include "install/DesktopShortcuts.h"
#include "install/GuardedStep.h"
#include "install/InstallNotices.h"
#include "install/TrayApplication.h"
#include "machine/Debug.h"
#include "pages/GreyedOption.h"
#include "pages/GuardedLoad.h"
#include "pages/HotSpot.h"
#include "pages/NextButton.h"
#include "pages/PageControls.h"
#include "pages/PageFlow.h"
#include "pages/ShowMessage.h"
#include "pages/Wizard.h"
#include "process/Processes.h"
#include "ui/MessageBox.h"
#include "widgets/ShellOpen.h"

#include <QComboBox>
#include <QLabel>
#include <functional>

namespace zrv::setup {
namespace {

const QString FormName = QStringLiteral("FrmSuccess");
constexpr int Margin = 360;
constexpr int NextMargin = 400;
constexpr int OptionLeft = 600;
constexpr int OptionLabelLeft = 960;
// The option's label is taller than the box: it starts higher to share its middle.
constexpr int LabelAboveOption = 45;
constexpr int TrayOptionTop = 3060;
constexpr int DriveOptionTop = 3480;
constexpr QRect MailClientsTwips(OptionLeft, 3960, 2700, 330);
constexpr int HelpTop = 4500;
constexpr int HelpSignWidth = 180;

} // namespace

FrmSuccess::FrmSuccess(Wizard& wizard)
    : Page(wizard, FormName, QSize(7125, 6270)), m_wizard(wizard),
      m_steps(*this, m_words, WizardStep::Success)
{
    createControls();
    m_trayShortcut->setValue(true);
    m_driveShortcut->setValue(true);
    // Indexes into the list are MailClient values cast to int, so the enum's values have to follow
    // the order in which the items are added below: Outlook Express, then Office Outlook.
    m_mailClients->setCurrentIndex(int(MailClient::OutlookExpress));
    loadTexts();
    m_steps.load();
    layOut();
}

void FrmSuccess::createControls()
{
    setWindowTitle(QStringLiteral("Success"));
    // The width between the two margins, taken from the page's own width in twips.
    const int width = twipsWidth() - 2 * Margin;
    m_congratulations =
        designLabel(this, "SucessFullCongratulations", QRect(Margin, 1260, width, 420),
                    QStringLiteral("Congratulations!"));
    setBoldFont(m_congratulations, 14.25);
    m_info = designLabel(this, "SucessFullInfo", QRect(Margin, 1800, width, 300),
                         QStringLiteral("The installation is complete."));
    m_info->setWordWrap(true);

    createOption(m_trayShortcut, m_trayShortcutLabel, "checkZorvaLive", "SetupLabelShorcutZiLive",
                 TrayOptionTop, QStringLiteral("Put Zorva Inside on the desktop"));
    createOption(m_driveShortcut, m_driveShortcutLabel, "checkEdrive", "SetupLabelShorcutEdrive",
                 DriveOptionTop, QStringLiteral("Put my online drive on the desktop"));
    // A greyed picture at the drive option's place, shown by offerPaidOptions(false) in place of
    // the option.
    m_driveNotOffered =
        greyedOption(this, "imgOptEdriveDisable", QPoint(OptionLeft, DriveOptionTop));

    m_mailClients = new QComboBox(this);
    m_mailClients->setObjectName(QStringLiteral("Combo1"));
    m_mailClients->addItems({QStringLiteral("Outlook Express"), QStringLiteral("Office Outlook")});
    placeTwips(m_mailClients, MailClientsTwips);

    designLabel(this, "lbHelpSign", QRect(Margin, HelpTop, HelpSignWidth, 300),
                QStringLiteral("\u00bb"));
    // The help text is plain, so a dictionary text is shown as it is rather than read as rich
    // text.
    m_help = new HotSpot(QStringLiteral("Help"), this);
    m_help->setObjectName(QStringLiteral("lbHelp"));
    m_help->setTextFormat(Qt::PlainText);
    placeTwips(m_help, QRect(Margin + HelpSignWidth, HelpTop, width - HelpSignWidth, 300));
    QFont underlined = m_help->font();
    underlined.setUnderline(true);
    m_help->setFont(underlined);
    m_help->setCursor(Qt::PointingHandCursor);
    connect(m_help, &HotSpot::Click, this, &FrmSuccess::openHelp);

    // The right-hand button takes its place beside the right edge once its text is known.
    const int top = m_steps.buttonTop();
    m_btonLater =
        designButton<VinkoButton>(this, "btonLater", QPoint(Margin, top), QStringLiteral("Later"));
    m_btonRestartNow = designButton<VinkoButton>(this, "btonRestartNow", QPoint(0, top),
                                                 QStringLiteral("Restart Now"));
    connect(m_btonLater, &VinkoButton::Click, this, [this] { finish(false); });
    connect(m_btonRestartNow, &VinkoButton::Click, this, [this] { finish(true); });
}

void FrmSuccess::createOption(VinkoOption*& option, QLabel*& label, const char* optionName,
                              const char* labelName, int top, const QString& designText)
{
    option = new VinkoOption(this);
    option->setObjectName(QLatin1String(optionName));
    option->move(twipsToPixels(OptionLeft), twipsToPixels(top));
    // The label runs from the label column to the right margin.
    label = designLabel(this, labelName,
                        QRect(OptionLabelLeft, top - LabelAboveOption,
                              twipsWidth() - OptionLabelLeft - Margin, 300),
                        designText);
}

void FrmSuccess::loadTexts()
{
    for (QLabel* label : {m_congratulations, m_info, m_trayShortcutLabel, m_driveShortcutLabel})
        showOwnWord(m_words, label);
    showWord(m_words, m_help, QStringLiteral("lblHelp"));
    showOwnWord(m_words, m_btonLater);
    showOwnWord(m_words, m_btonRestartNow);
    m_btonRestartNow->setBold(true);
    titleFromWord(m_words, this, QStringLiteral("lblSuccess"));
}

void FrmSuccess::layOut()
{
    // The information text grows downwards to hold all its lines.
    m_info->resize(m_info->width(), m_info->heightForWidth(m_info->width()));
    alignNextButton(*this, *m_btonRestartNow, NextMargin);
}

void FrmSuccess::offerPaidOptions(bool offered)
{
    // When the options are not offered, the drive option is cleared as well as hidden, so finish
    // passes false for it. Hiding the list makes openChosenMailClient return at once.
    m_driveShortcut->setValue(offered);
    m_driveShortcut->setVisible(offered);
    m_driveNotOffered->setVisible(!offered);
    m_driveShortcutLabel->setEnabled(offered);
    m_mailClients->setVisible(offered);
}

void FrmSuccess::lockMailClient(MailClient client)
{
    // The run's choice is shown and the list is disabled, so the user cannot change it.
    m_mailClients->setCurrentIndex(int(client));
    m_mailClients->setEnabled(false);
}

void FrmSuccess::hideMailClients()
{
    m_mailClients->hide();
}

void FrmSuccess::finish(bool openMailClient)
{
    runGuarded(
        QStringLiteral("desktop shortcuts"),
        [this] {
            // The shortcuts are created from the options' current values, as a guarded step of
            // kind Extra.
            createDesktopShortcuts(m_trayShortcut->value(), m_driveShortcut->value(),
                                   m_wizard.account, m_wizard.language,
                                   m_wizard.target.installPath);
        },
        StepKind::Extra);
    // Nothing says "installed" and nothing installed runs before the installation is kept.
    if (!Installation::instance().commit()) {
        // If the commit fails, the program ends as failed before the tray application starts or a
        // mail client opens.
        m_flow.endProgram(PageFlow::Failed);
        return;
    }
    // startTrayApplication returns a message only when the application did not start, and that
    // message is shown.
    if (const auto notStarted = startTrayApplication(m_wizard.target.installPath, m_words))
        showMessage(*notStarted);
    if (openMailClient)
        runGuarded(
            QStringLiteral("mail client"), [this] { openChosenMailClient(); }, StepKind::Cosmetic);
    // This runs after every step, so extras that failed during finish are reported as well.
    tellExtrasNotDone();
    m_flow.endProgram(PageFlow::Finished);
}

void FrmSuccess::openChosenMailClient()
{
    // Nothing opens when the list is hidden, either by offerPaidOptions or by the run, or when the
    // account has no paying option.
    if (m_mailClients->isHidden() || m_wizard.account.payingOption == 0)
        return;
    const bool officeOutlook = m_mailClients->currentIndex() == int(MailClient::OfficeOutlook);
    shellOpen(officeOutlook ? QStringLiteral("outlook.exe") : QStringLiteral("msimn"),
              QStringLiteral(" -v"), WindowStyle::MaximizedFocus);
}

void FrmSuccess::openHelp()
{
    runGuarded(
        QStringLiteral("help"),
        [this] {
            shellOpen(m_words.dictionaryText(QStringLiteral("lblHelpLink")), QString(),
                      WindowStyle::NormalFocus);
        },
        StepKind::Cosmetic);
}

void FrmSuccess::tellExtrasNotDone()
{
    // m_extrasTold is the number of extras already reported, and mid skips them. For example, a
    // first call with 2 extras not done reports both and sets the count to 2; a later call where
    // the list has 3 reports only the third.
    const QStringList notDone = Installation::instance().extrasNotDone().mid(m_extrasTold);
    m_extrasTold += notDone.size();
    if (!notDone.isEmpty())
        showMessage(extrasNotDoneNotice(notDone));
}

} // namespace zrv::setup
