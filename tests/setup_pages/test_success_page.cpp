#include "PageChecks.h"
#include "Twips.h"
#include "VinkoOption.h"
#include "WizardPageTest.h"
#include "install/SpecialFolderPath.h"
#include "machine/Machine.h"
#include "pages/FrmSuccess.h"
#include "shell/ShortcutFile.h"
#include "support/LinkInfo.h"
#include "support/OpenedUrls.h"
#include "support/QtPrinters.h"
#include "support/StandInPrograms.h"

#include <QComboBox>
#include <QFile>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace zrv::test {
namespace {

namespace fs = std::filesystem;
using setup::FrmSuccess;
using setup::MailClient;
using setup::PageFlow;

// Ends with a backslash so a program's file name can be appended directly, as SetUp and the
// shortcut checks do.
const QString InstallPath = QStringLiteral("C:\\Program Files\\zorva\\");
const QString DriveUrl = QStringLiteral("https://webdav.zorva.co.uk/anna.berg");
// The record expected for the tray program: no arguments and a third field of "0", which the Later
// test's name ties to starting it hidden. The mail clients are expected with "3", which the
// restart test's name ties to maximised.
const StartedProgram TrayApplication{QStringLiteral("Zrv_SysTray.exe"), QString(),
                                     QStringLiteral("0")};

// The web folder link's URL field: its length at 192, its UTF-16 characters from 194.
QString linkUrl(const fs::path& file)
{
    QFile link(QString::fromStdString(file.string()));
    // A missing or unreadable file gives an empty string, which then fails the comparison with
    // DriveUrl.
    if (!link.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = link.readAll();
    // The length is a single byte, so the field can hold at most 255 UTF-16 units. It counts
    // characters, not bytes, which is why it goes straight to fromUtf16 as the count.
    const int length = static_cast<unsigned char>(bytes.at(192));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 194), length);
}

std::string contentOf(const fs::path& file)
{
    // A missing file fails the stream at once and reads as an empty string.
    std::ifstream input(file);
    return std::string(std::istreambuf_iterator<char>(input), {});
}

QList<StartedProgram> sorted(QList<StartedProgram> started)
{
    // Orders by name alone, so comparing two sorted lists ignores start order. std::sort isn't
    // stable, so entries with the same name keep no fixed order.
    std::sort(started.begin(), started.end(),
              [](const StartedProgram& a, const StartedProgram& b) { return a.name < b.name; });
    return started;
}

// The wizard at the success page: a paying English account installed in the default
// folder, the tray application's stand-in in place.
class SuccessPageTest : public WizardPageTest
{
protected:
    void SetUp() override
    {
        // Wrapped so that a fatal failure inside the helper stops SetUp, and with it the test,
        // instead of running on with a half-built wizard.
        ASSERT_NO_FATAL_FAILURE(chooseLanguage("English"));
        m_wizard.target.installPath = InstallPath;
        setup::Account& account = m_wizard.account;
        // A nonzero option keeps the drive option and the mail list shown, as
        // TheDriveLinkNeedsPaidOptions shows case by case.
        account.payingOption = 1;
        account.serveurWEBDAV = QStringLiteral("@zorva.co.uk");
        account.userName = QStringLiteral("anna.berg");
        ASSERT_NO_FATAL_FAILURE(placeStandIn(InstallPath + QStringLiteral("Zrv_SysTray.exe")));
    }

    // Tests that need the page before it is visible call flow.load instead of this.
    FrmSuccess& showPage() { return m_wizard.flow.showAfresh<FrmSuccess>(); }

    // Clicks the button and expects the program to have ended normally.
    void finishWith(FrmSuccess& page, const char* button)
    {
        clickOn(page, control(page, button));
        // Both the ending and the Finished status are required; the welcome page's Cancel also
        // ends the flow, but with Cancelled.
        EXPECT_TRUE(m_wizard.flow.ended());
        EXPECT_EQ(m_wizard.flow.status(), PageFlow::Finished);
    }

    fs::path onDesktop(const char* name) const
    {
        // mapPath turns the Windows-style path into one on the test machine's file tree.
        // windowsPath, used in the second-run test, goes the other way.
        return Machine::current().mapPath(setup::specialFolderPath(0) + QLatin1String(name));
    }
    fs::path trayLink() const { return onDesktop("Zorva Inside.lnk"); }
    fs::path driveLink() const { return onDesktop("My Online Drive.lnk"); }

    void placeMailClients()
    {
        // Runs the machine helper to place the mail client programs from the service's setup
        // files. On failure, the ASSERT reports the helper's error text.
        const ProgramResult result = runOnMachine(
            "zrv-machine", m_machine, {"mail-clients", m_service.dataDir() + "/setup/files"});
        ASSERT_EQ(result.exitCode, 0) << result.errText().toStdString();
    }

    void forgetStartedPrograms()
    {
        // The error_code overload makes a log that doesn't exist yet no error.
        std::error_code ec;
        fs::remove(Machine::current().mapPath(QStringLiteral("C:\\WINDOWS\\Temp\\started.log")),
                   ec);
    }

    // The tray application's shortcut and the online drive's link as a link reader sees them.
    void expectBothShortcuts()
    {
        const LinkReading tray = readLink(trayLink());
        // Stops at the first failure with the reader's report, since the field checks would mean
        // nothing on an unread link.
        ASSERT_TRUE(tray.ok) << tray.report.toStdString();
        // Compared lower-cased, so only the path's letters matter, not their case.
        EXPECT_EQ(tray["Local path"].toLower(),
                  (InstallPath + QStringLiteral("Zrv_SysTray.exe")).toLower());
        EXPECT_EQ(tray["Icon location"], QStringLiteral("%ProgramFiles%\\zorva\\zilive.ico"));
        EXPECT_EQ(showCommandOf(trayLink()), 1u);

        const LinkReading drive = readLink(driveLink());
        ASSERT_TRUE(drive.ok) << drive.report.toStdString();
        EXPECT_EQ(drive["Icon location"], QStringLiteral("%ProgramFiles%\\zorva\\myDrive.ico"));
        // The URL is read from the raw link bytes by linkUrl, not through the link reader.
        EXPECT_EQ(linkUrl(driveLink()), DriveUrl);
    }

    // Records URLs sent to the desktop's URL opener. The help test expects one URL, and the
    // restart test expects none.
    OpenedUrls m_opened;
};

TEST_F(SuccessPageTest, ShowsTheDictionarysTextsWithBothShortcutsChosenAndOutlookExpressFirst)
{
    auto& page = showPage();
    // Each of these controls shows the dictionary word under its own name.
    for (const char* name : {"SucessFullCongratulations", "SucessFullInfo",
                             "SetupLabelShorcutEdrive", "SetupLabelShorcutZiLive", "btonLater",
                             "btonRestartNow", "lblWelcome", "lblSignUp", "lblSetup", "lblSuccess"})
        expectWord(m_wizard.language, page, name, name);
    // The help label's dictionary key differs from its control name.
    expectWord(m_wizard.language, page, "lbHelp", "lblHelp");
    EXPECT_EQ(page.windowTitle(), m_wizard.language.getWord(QStringLiteral("lblSuccess")));
    EXPECT_EQ(control<QLabel>(page, "SucessFullCongratulations")->font().pointSizeF(), 14.25);
    EXPECT_TRUE(control<QLabel>(page, "lbHelp")->font().underline());
    // lblSuccess, the current step, must not wear the colour the welcome test uses for later
    // steps.
    EXPECT_EQ(control<QLabel>(page, "lblSuccess")->palette().color(QPalette::WindowText).rgb() !=
                  QColor(135, 158, 178).rgb(),
              true);

    // With a paying account, both options start set and visible.
    for (const char* name : {"checkEdrive", "checkZorvaLive"}) {
        EXPECT_TRUE(control<VinkoOption>(page, name)->value()) << name;
        EXPECT_TRUE(control<VinkoOption>(page, name)->isVisible()) << name;
    }
    EXPECT_TRUE(control(page, "imgOptEdriveDisable")->isHidden());
    auto* clients = control<QComboBox>(page, "Combo1");
    // ASSERT so that the itemText calls below never read past the list.
    ASSERT_EQ(clients->count(), 2);
    EXPECT_EQ(clients->itemText(0), QStringLiteral("Outlook Express"));
    EXPECT_EQ(clients->itemText(1), QStringLiteral("Office Outlook"));
    EXPECT_EQ(clients->currentIndex(), 0);
    EXPECT_TRUE(clients->isVisible());
    EXPECT_TRUE(clients->isEnabled());

    auto* restart = control<SkinnedButton>(page, "btonRestartNow");
    // Right-aligned with a 400-twip margin inside the 7125-twip page. A 1200-twip button, for
    // example, sits at the pixel equivalent of 5525 twips.
    EXPECT_EQ(restart->x(), twipsToPixels(7125 - restart->twipsWidth() - 400));
    // The background image spans the page width and stops 250 twips short of its height.
    EXPECT_EQ(control(page, "Image1")->geometry(), twipsToPixels(QRect(0, 0, 7125, 6270 - 250)));
    EXPECT_EQ(page.size(), QSize(twipsToPixels(7125), twipsToPixels(6270)));
}

TEST_F(SuccessPageTest, LaterStartsTheTrayApplicationHiddenWritesBothShortcutsAndEnds)
{
    finishWith(showPage(), "btonLater");
    EXPECT_EQ(startedPrograms(), QList<StartedProgram>{TrayApplication});
    expectBothShortcuts();
    // A normal finish shows no message box.
    EXPECT_TRUE(m_boxes.messages().isEmpty());
}

TEST_F(SuccessPageTest, ASecondRunKeepsTheTrayShortcutAndWritesTheDriveLinkAgain)
{
    // The desktop folder must already exist for saveShortcut to write into it.
    ASSERT_TRUE(fs::exists(trayLink().parent_path()));
    // saveShortcut takes the Windows form of the path, so the mapped path is converted back.
    saveShortcut(Machine::current().windowsPath(trayLink()), test::ownShortcut());
    const std::string own = contentOf(trayLink());
    // The drive link starts as junk, so the URL read afterwards can only come from a fresh write.
    std::ofstream(driveLink()) << "an earlier link";
    finishWith(showPage(), "btonLater");
    // An existing tray shortcut is kept byte for byte.
    EXPECT_EQ(contentOf(trayLink()), own);
    EXPECT_EQ(linkUrl(driveLink()), DriveUrl);
}

// The online drive is for accounts with paid options only, whatever the option shows.
TEST_F(SuccessPageTest, TheDriveLinkNeedsPaidOptions)
{
    // The option's value is payingOption != 0 || !adapted. For example, {0, false} leaves the
    // option set, yet no drive link is written because the paying option alone decides.
    const struct
    {
        const char* what;
        qint16 payingOption;
        bool adapted; // the e-mail page's adaptation: offerPaidOptions(payingOption != 0)
        bool driveLink;
    } cases[] = {
        {"paid options", 1, false, true},
        {"paid options, adapted", 2, true, true},
        {"no paid options, the option still set", 0, false, false},
        {"no paid options, adapted", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_wizard.flow.reset();
        std::error_code ec;
        // Removed so that whether the link exists afterwards reflects this case alone.
        fs::remove(driveLink(), ec);
        m_wizard.account.payingOption = c.payingOption;
        // Loaded, not shown, so isHidden reflects only an explicit hide and not the page's
        // visibility.
        auto& page = m_wizard.flow.load<FrmSuccess>();
        if (c.adapted)
            page.offerPaidOptions(c.payingOption != 0);
        auto* option = control<VinkoOption>(page, "checkEdrive");
        EXPECT_EQ(option->value(), c.payingOption != 0 || !c.adapted);
        EXPECT_EQ(option->isHidden(), c.adapted && c.payingOption == 0);
        // The disabled-drive image shows exactly when the option is hidden.
        EXPECT_EQ(control(page, "imgOptEdriveDisable")->isHidden(), !option->isHidden());
        EXPECT_EQ(control(page, "SetupLabelShorcutEdrive")->isEnabled(), !option->isHidden());
        // The mail list hides together with the drive option.
        EXPECT_EQ(control(page, "Combo1")->isHidden(), option->isHidden());
        finishWith(page, "btonLater");
        EXPECT_EQ(fs::exists(driveLink()), c.driveLink);
        // The tray shortcut is written in every case.
        EXPECT_TRUE(fs::exists(trayLink()));
    }
}

TEST_F(SuccessPageTest, RestartNowOpensTheChosenMailClientMaximised)
{
    ASSERT_NO_FATAL_FAILURE(placeMailClients());
    // The mail clients are expected with "-v" as arguments and "3" as the third field, unlike the
    // tray program.
    const StartedProgram outlookExpress{QStringLiteral("msimn.exe"), QStringLiteral("-v"),
                                        QStringLiteral("3")};
    const StartedProgram officeOutlook{QStringLiteral("OUTLOOK.EXE"), QStringLiteral("-v"),
                                       QStringLiteral("3")};
    // lockMailClient forces a choice and overrides the list. hideMailClients and a zero paying
    // option each leave only the tray program. The last case shows that a shown list still starts
    // nothing without paid options.
    const struct
    {
        const char* what;
        qint16 payingOption;
        std::function<void(FrmSuccess&)> prepare;
        QList<StartedProgram> started;
    } cases[] = {
        {"the default choice", 1, [](FrmSuccess&) {}, {TrayApplication, outlookExpress}},
        {"Office Outlook chosen",
         1,
         [](FrmSuccess& page) {
             page.findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentIndex(1);
         },
         {TrayApplication, officeOutlook}},
        {"Office Outlook set by the install run",
         2,
         [](FrmSuccess& page) { page.lockMailClient(MailClient::OfficeOutlook); },
         {TrayApplication, officeOutlook}},
        {"Outlook Express set by the install run",
         1,
         [](FrmSuccess& page) { page.lockMailClient(MailClient::OutlookExpress); },
         {TrayApplication, outlookExpress}},
        {"no mail client to open",
         1,
         [](FrmSuccess& page) { page.hideMailClients(); },
         {TrayApplication}},
        {"no paid options",
         0,
         [](FrmSuccess& page) { page.offerPaidOptions(false); },
         {TrayApplication}},
        {"no paid options, the list still shown", 0, [](FrmSuccess&) {}, {TrayApplication}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_wizard.flow.reset();
        // Cleared so that the comparison sees only this case's starts.
        forgetStartedPrograms();
        m_wizard.account.payingOption = c.payingOption;
        auto& page = m_wizard.flow.load<FrmSuccess>();
        c.prepare(page);
        finishWith(page, "btonRestartNow");
        // Both sides are sorted because start order isn't part of the expectation.
        EXPECT_EQ(sorted(startedPrograms()), sorted(c.started));
    }
    // Restarting never sends anything to the URL opener.
    EXPECT_TRUE(m_opened.urls().isEmpty());
}

TEST_F(SuccessPageTest, TheInstallRunsChoiceLocksTheList)
{
    auto& page = showPage();
    // Locking selects the given client's entry (index 1 here) and disables the list, so the user
    // can't change it.
    page.lockMailClient(MailClient::OfficeOutlook);
    auto* clients = control<QComboBox>(page, "Combo1");
    EXPECT_EQ(clients->currentIndex(), 1);
    EXPECT_FALSE(clients->isEnabled());
}

TEST_F(SuccessPageTest, WithBothOptionsClearedOnlyTheTrayApplicationStarts)
{
    ASSERT_NO_FATAL_FAILURE(placeMailClients());
    m_wizard.account.payingOption = 0;
    auto& page = showPage();
    // With no paid options and the list hidden, no mail client can start.
    page.hideMailClients();
    for (const char* name : {"checkZorvaLive", "checkEdrive"}) {
        // Each click toggles an option that starts set to cleared.
        clickOn(page, control(page, name));
        EXPECT_FALSE(control<VinkoOption>(page, name)->value()) << name;
    }
    finishWith(page, "btonRestartNow");
    EXPECT_EQ(startedPrograms(), QList<StartedProgram>{TrayApplication});
    EXPECT_FALSE(fs::exists(trayLink()));
    // With both options cleared, neither shortcut is written, though the tray program still
    // starts.
    EXPECT_FALSE(fs::exists(driveLink()));
}

TEST_F(SuccessPageTest, AMissingTrayProgramIsAMessageAndTheShortcutsAreStillWritten)
{
    fs::remove(Machine::current().mapPath(InstallPath + QStringLiteral("Zrv_SysTray.exe")));
    finishWith(showPage(), "btonLater");
    // ASSERT before first(), which needs a non-empty list.
    ASSERT_EQ(m_boxes.messages().size(), 1);
    const RecordedMessage& message = m_boxes.messages().first();
    EXPECT_EQ(message.id, QStringLiteral("FrmSuccess.noTrayProgram"));
    // The message names the full path of the missing program.
    EXPECT_TRUE(message.text.contains(InstallPath + QStringLiteral("Zrv_SysTray.exe")))
        << message.text.toStdString();
    EXPECT_TRUE(startedPrograms().isEmpty());
    // A failed start doesn't stop the shortcuts from being written.
    expectBothShortcuts();
}

TEST_F(SuccessPageTest, TheHelpLinkGoesToTheDesktopsUrlOpener)
{
    auto& page = showPage();
    clickOn(page, control(page, "lbHelp"));
    // The target comes from the dictionary word lblHelpLink. Its port must be the test service's
    // port.
    const QUrl help(m_wizard.language.getWord(QStringLiteral("lblHelpLink")));
    ASSERT_TRUE(help.isValid());
    EXPECT_EQ(help.port(), m_service.port());
    EXPECT_EQ(m_opened.urls(), QList<QUrl>{help});
    // Opening help leaves the page up and starts nothing.
    EXPECT_FALSE(m_wizard.flow.ended());
    EXPECT_TRUE(startedPrograms().isEmpty());
}

} // namespace
} // namespace zrv::test
