/*
 * GoogleTest tests for the setup wizard's install-options page (FrmSetup), built on the
 * InstallPageTest fixture, which supplies the wizard, the recorded message boxes, a reference
 * service process and a test machine. The first tests show the page and check its default options,
 * dictionary texts and twips-based layout, then drive clicks on the folder pair, Browse, the info
 * bubble, Back and Cancel. The later tests run a full install against the service and check the
 * result on the test machine: file digests against the descriptor the service publishes, registry
 * values, the engine's registration and the Programs-menu shortcuts. Fixtures that start the
 * service with a fault (a 404 or a ten-minute delay on the tray program) check the failure
 * message, that the page keeps painting, and that Cancel stops a run in progress.
 */
#include "InstallPageTest.h"
#include "Twips.h"
#include "VinkoBull.h"
#include "VinkoOption.h"
#include "config/CredentialText.h"
#include "install/SpecialFolderPath.h"
#include "install/SystemFolders.h"
#include "pages/FrmSuccess.h"
#include "pages/FrmWelcome.h"
#include "setup_backend/RegistryValues.h"
#include "support/ControlByName.h"
#include "support/LinkInfo.h"
#include "support/MessageBoxIds.h"
#include "widgets/FolderChooser.h"
#include "xml/XmlDocument.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace zrv::test {
namespace {

using setup::FrmSetup;
using setup::PageFlow;

// The element of a control array with that index.
template <class Control = QWidget> Control* indexed(QWidget& page, const char* name, int index)
{
    // Control arrays share one object name and differ only by their "Index" property, so this
    // scans every child with that name and returns the first whose Index matches.
    for (Control* control : page.findChildren<Control*>(QLatin1String(name)))
        if (control->property("Index").toInt() == index)
            return control;
    // A non-fatal failure names the element as name(index), for example option1(1); the caller
    // then gets null.
    ADD_FAILURE() << name << "(" << index << ")";
    return nullptr;
}

// Gives the pixel x just past the control's right edge plus a gap given in twips. For example, a
// control at x 100 that is 50 px wide gives 150 + twipsToPixels(twips). The layout checks compare
// a neighbour's x with this value.
int rightOf(const QWidget* control, int twips)
{
    return control->x() + control->width() + twipsToPixels(twips);
}

// The service arguments go unchanged to InstallPageTest; the fault fixtures below pass options
// here so the service fails on one file.
class InstallOptionsPage : public InstallPageTest
{
protected:
    explicit InstallOptionsPage(const QStringList& serviceArguments = {})
        : InstallPageTest(serviceArguments)
    {
    }

    // Looks up the text for a key in the dictionary of the wizard's current language.
    QString word(const QString& key) const { return m_wizard.language.getWord(key); }
};

TEST_F(InstallOptionsPage, LoadsWithBothOptionsTheDefaultFolderAndTheDictionarysTexts)
{
    checkedAccount(Anna, 1);
    FrmSetup& page = showPage(true);

    for (const char* name : {"VinkoOption1", "VinkoOption2"}) {
        auto* option = control<VinkoOption>(page, name);
        EXPECT_TRUE(option->value()) << name;
        EXPECT_TRUE(option->isVisible()) << name;
    }
    // While the paid options are shown, both greyed pictures that stand in for them stay hidden.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(indexed(page, "imgOptsetup2disable", i)->isVisible());
    EXPECT_TRUE(control(page, "Image4")->isVisible());
    // The folder pair is the control array option1: index 0 is the default folder and index 1 is
    // the user's own folder. Both act as radio options.
    auto* defaultFolder = indexed<VinkoOption>(page, "option1", 0);
    auto* ownFolder = indexed<VinkoOption>(page, "option1", 1);
    EXPECT_TRUE(defaultFolder->optionMode() && ownFolder->optionMode());
    EXPECT_TRUE(defaultFolder->value());
    EXPECT_FALSE(ownFolder->value());
    EXPECT_FALSE(control(page, "btonBrowse")->isVisible());
    auto* folder = control<QLineEdit>(page, "Combo1");
    EXPECT_EQ(folder->text(), QStringLiteral("C:\\program files"));
    EXPECT_TRUE(folder->isReadOnly());
    auto* bar = control<VinkoBar>(page, "VinkoBar1");
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->maxValue(), 12);
    EXPECT_EQ(bar->stepValue(), 251);
    EXPECT_FALSE(control(page, "infoBul")->isVisible());

    // expectWord checks that the named control shows the dictionary word with the given key.
    expectWord(m_wizard.language, page, "SetupLabelInfo", "SetupLabelInfo");
    for (const char* name : {"btonCancel", "btonBack", "btonInstallNow", "lblWelcome", "lblSignUp",
                             "lblSetup", "lblSuccess"})
        expectWord(m_wizard.language, page, name, name);
    EXPECT_EQ(page.windowTitle(), word(QStringLiteral("lblSetup")));
    // The controls are indexed 0 to 2 but the keys are numbered 1 to 3, so control i shows word
    // SetupCaptionOption(i+1). All three more-info links share a single key.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(indexed<QLabel>(page, "SetupCaptionOption", i)->text(),
                  word(QStringLiteral("SetupCaptionOption%1").arg(i + 1)));
        EXPECT_EQ(indexed<QLabel>(page, "setupLabelMoreInfo", i)->text(),
                  word(QStringLiteral("setupLabelMoreInfo")));
    }
    auto* question = indexed<QLabel>(page, "SetupLabelQuestion", 0);
    auto* question2 = indexed<QLabel>(page, "SetupLabelQuestion", 1);
    EXPECT_EQ(question->text(), word(QStringLiteral("SetupLabelQuestion1")));
    // The second question is expected with three leading spaces before its word.
    EXPECT_EQ(question2->text(),
              QStringLiteral("   ") + word(QStringLiteral("SetupLabelQuestion2")));
    auto* ownFolderLabel = indexed<QLabel>(page, "SetupChoosePath", 1);
    EXPECT_EQ(indexed<QLabel>(page, "SetupChoosePath", 0)->text(),
              word(QStringLiteral("SetupChoosePath1")));
    EXPECT_EQ(ownFolderLabel->text(), word(QStringLiteral("SetupChoosePath2")));

    // Layout: the design's distances, whatever the texts' lengths.
    auto* installNow = control<SkinnedButton>(page, "btonInstallNow");
    auto* back = control<SkinnedButton>(page, "btonBack");
    // The buttons are laid out from a right edge at 7185 twips. Install Now ends 400 twips inside
    // that edge, and Back ends 50 twips left of Install Now. For example, an Install Now 1500
    // twips wide sits at 7185 - 1500 - 400 = 5285 twips, and a Back 1200 twips wide sits at 5285 -
    // 50 - 1200 = 4035 twips.
    EXPECT_EQ(installNow->x(), twipsToPixels(7185 - installNow->twipsWidth() - 400));
    EXPECT_EQ(back->x(),
              twipsToPixels(7185 - installNow->twipsWidth() - 400 - 50 - back->twipsWidth()));
    // The second question continues the first on the same line, 15 twips after its right edge.
    EXPECT_EQ(question2->x(), rightOf(question, 15));
    EXPECT_EQ(question2->y(), question->y());
    EXPECT_EQ(folder->x(), rightOf(ownFolderLabel, 50));
    EXPECT_EQ(control(page, "btonBrowse")->x(), rightOf(folder, 50));
    // The page must be at least wide enough to hold the Browse button.
    EXPECT_GE(page.width(), rightOf(control(page, "btonBrowse"), 0));
}

TEST_F(InstallOptionsPage, WithoutAPayingOptionTheGreyedPicturesStandInForTheOptions)
{
    checkedAccount(Anna);
    FrmSetup& page = showPage(true);
    // Both settings are tried in turn, so the switch is checked in each direction. SCOPED_TRACE
    // labels any failure with the setting in force.
    for (const bool offered : {false, true}) {
        SCOPED_TRACE(offered);
        // Whether paid options are offered sets both options' value and visibility, and shows the
        // greyed pictures in their place when they are not offered.
        page.offerPaidOptions(offered);
        for (const char* name : {"VinkoOption1", "VinkoOption2"}) {
            auto* option = control<VinkoOption>(page, name);
            EXPECT_EQ(option->value(), offered) << name;
            EXPECT_EQ(option->isVisible(), offered) << name;
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(indexed(page, "imgOptsetup2disable", i)->isVisible(), !offered);
    }
}

TEST_F(InstallOptionsPage, TheFolderPairActsAsRadioButtonsAndBrowseShowsWithTheOwnFolder)
{
    checkedAccount(Anna);
    FrmSetup& page = showPage(false);
    auto* defaultFolder = indexed<VinkoOption>(page, "option1", 0);
    auto* ownFolder = indexed<VinkoOption>(page, "option1", 1);
    QWidget* browse = control(page, "btonBrowse");
    // The rows are applied in order, each starting from the state the previous row left. The page
    // starts with the default folder selected, so the first row moves the selection to the own
    // folder.
    const struct
    {
        VinkoOption* clicked;
        bool defaultOn;
    } clicks[] = {
        {ownFolder, false},
        {defaultFolder, true},
        // Option buttons toggle: the selected one clicked again hands over to the other.
        {defaultFolder, false},
        {ownFolder, true},
    };
    for (const auto& click : clicks) {
        clickOn(page, click.clicked);
        EXPECT_EQ(defaultFolder->value(), click.defaultOn);
        EXPECT_EQ(ownFolder->value(), !click.defaultOn);
        // Browse is visible exactly when the own folder is the selected option.
        EXPECT_EQ(browse->isVisible(), !click.defaultOn);
    }
}

TEST_F(InstallOptionsPage, TheFolderChooserGivesTheOwnFolderAndACancelTheProgramFilesFolder)
{
    checkedAccount(Anna);
    // The recorder answers folder requests in the order its answers were queued and keeps each
    // request. The second answer makes the chooser report a cancel, which sets the field back to
    // the program files folder.
    FolderChooserRecorder chooser;
    chooser.queueAnswer(QStringLiteral("C:\\apps"));
    chooser.queueAnswer(QStringLiteral("cancel"));
    FrmSetup& page = showPage(false);
    // The own folder is selected first because Browse is visible only with it.
    clickOn(page, indexed(page, "option1", 1));
    auto* folder = control<QLineEdit>(page, "Combo1");

    clickOn(page, control(page, "btonBrowse"));
    EXPECT_EQ(folder->text(), QStringLiteral("C:\\apps"));
    clickOn(page, control(page, "btonBrowse"));
    EXPECT_EQ(folder->text(), setup::programFilesFolder());

    // The ASSERT stops the test unless there were exactly two requests, so the loop checks each of
    // them; every request carries the same fixed title.
    ASSERT_EQ(chooser.requests().size(), 2);
    for (const FolderRequest& request : chooser.requests())
        EXPECT_EQ(request.title, QStringLiteral("choose setup path ..."));
}

TEST_F(InstallOptionsPage, TheInfoBubbleShowsUnderTheClickedLinkAndGoesOverTheBackground)
{
    checkedAccount(Anna);
    FrmSetup& page = showPage(true);
    auto* bubble = control<VinkoBull>(page, "infoBul");
    // Each of the three links opens the bubble with its own text, keyed SetupLabelOption1 to 3.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QWidget* link = indexed(page, "setupLabelMoreInfo", i);
        clickOn(page, link);
        ASSERT_TRUE(bubble->isVisible());
        EXPECT_EQ(bubble->findChild<QLabel*>(QStringLiteral("Label2"))->text(),
                  word(QStringLiteral("SetupLabelOption%1").arg(i + 1)));
        // The bubble's top-left corner is at the link's x and 100 twips below the link's top.
        EXPECT_EQ(bubble->pos(), QPoint(link->x(), link->y() + twipsToPixels(100)));

        // Over the background at the top right, beside the logo.
        QTest::mouseMove(page.windowHandle(), QPoint(page.width() - 20, 20));
        // Leaving the bubble over the background hides it. qWaitFor keeps processing events until
        // the bubble is hidden or its default timeout passes.
        EXPECT_TRUE(QTest::qWaitFor([bubble] { return !bubble->isVisible(); }));
    }
    // A click on the bubble's own text also hides it.
    clickOn(page, indexed(page, "setupLabelMoreInfo", 1));
    ASSERT_TRUE(bubble->isVisible());
    clickOn(page, bubble->findChild<QLabel*>(QStringLiteral("Label2")));
    EXPECT_FALSE(bubble->isVisible());
}

TEST_F(InstallOptionsPage, BackShowsTheWelcomePageAndCancelEndsTheProgram)
{
    checkedAccount(Anna);
    PageFlow& flow = m_wizard.flow;
    FrmSetup& page = showPage(false);
    clickOn(page, control(page, "btonBack"));
    // Back replaces this page: the flow holds a visible welcome page and no setup page, and the
    // program keeps running.
    ASSERT_NE(flow.find<setup::FrmWelcome>(), nullptr);
    EXPECT_TRUE(flow.find<setup::FrmWelcome>()->isVisible());
    EXPECT_EQ(flow.find<FrmSetup>(), nullptr);
    EXPECT_FALSE(flow.ended());

    // The first page has left the flow, so a new setup page is shown for the Cancel check.
    FrmSetup& again = showPage(false);
    clickOn(again, control(again, "btonCancel"));
    EXPECT_TRUE(flow.ended());
    // Cancel on this page ends the flow with the Cancelled status.
    EXPECT_EQ(flow.status(), PageFlow::Cancelled);
}

// ---- The install run against the reference service.

// One file entry of the descriptor that the service publishes.
struct PublishedFile
{
    // The full path the file should have after the install: the install path followed by the
    // element's local name.
    QString target;
    // The hex digest given in the element's sha256 attribute.
    QString sha256;
};

QList<PublishedFile> publishedFiles(const ServiceProcess& service, const setup::Wizard& wizard)
{
    const setup::InstallTarget& target = wizard.target;
    const ProgramResult fetched =
        service.curl({target.serveurHTTP + QStringLiteral("oi_setup.xml")});
    XmlDocument descriptor;
    // If the descriptor does not load, the service's error output is printed with the failure.
    EXPECT_TRUE(descriptor.loadXML(fetched.outText())) << service.errorOutput().toStdString();
    QList<PublishedFile> files;
    for (const XmlNode& entry :
         descriptor.selectNodes(QStringLiteral("//setup/%1/%2/*/*")
                                    .arg(wizard.language.language, target.typeVersion))) {
        EXPECT_EQ(entry.attribute(QStringLiteral("destination")), QStringLiteral("[APP_PATH]"));
        files.append(
            {target.installPath + entry.localName(), entry.attribute(QStringLiteral("sha256"))});
    }
    return files;
}

// Returns the lower-case hex SHA-256 of the file's contents. A file that cannot be opened gives
// "<missing>", which contains no hex digits and so never matches a published digest.
QString sha256Of(const std::filesystem::path& file)
{
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromLatin1(
        QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256).toHex());
}

// Returns the first value stored under the key with that name, or nullopt if there is none, so a
// check fails cleanly on a value that is absent.
std::optional<StoredValue> valueOf(std::uint32_t root, const QString& key, const char* name)
{
    for (const StoredValue& value : storedValues(root, key))
        if (value.name == QLatin1String(name))
            return value;
    return std::nullopt;
}

TEST_F(InstallOptionsPage, AnExistingFreeAccountInstallsInItsOwnFolderWhenTheCloseBoxIsAnsweredNo)
{
    checkedAccount(Anna);
    FolderChooserRecorder chooser;
    // The user picks a drive root. The check below shows that the install path becomes a product
    // folder created under that root.
    chooser.queueAnswer(QStringLiteral("C:\\")); // a drive root
    FrmSetup& page = showPage(false);
    clickOn(page, indexed(page, "option1", 1));
    clickOn(page, control(page, "btonBrowse"));
    ASSERT_EQ(control<QLineEdit>(page, "Combo1")->text(), QStringLiteral("C:\\"));

    // The user's close box during the run asks first; No lets the run go on.
    m_boxes.queueAnswer(QStringLiteral("frmSetup.cancelInstall"), MsgBox::No);
    // These flags are set inside the callback and checked once the run is over.
    bool closeTried = false;
    bool closeRefused = false;
    bool triedDuringRun = false;
    QPointer<FrmSetup> shown = &page;
    // The callback tries to close the page while it still shows a running install. With No queued
    // for the cancel question, close() is refused and the run carries on to the success page.
    installNow(page, [&] {
        closeTried = true;
        triedDuringRun = running(*shown);
        closeRefused = !shown->close();
        return true;
    });

    PageFlow& flow = m_wizard.flow;
    // The single recorded box shows that the close asked once and nothing else was shown during
    // the run.
    EXPECT_TRUE(closeTried && triedDuringRun && closeRefused);
    EXPECT_FALSE(flow.ended());
    EXPECT_EQ(messageIds(m_boxes), QStringList{QStringLiteral("frmSetup.cancelInstall")});
    ASSERT_NE(flow.find<setup::FrmSuccess>(), nullptr);
    EXPECT_TRUE(flow.find<setup::FrmSuccess>()->isVisible());
    EXPECT_EQ(flow.find<FrmSetup>(), nullptr);
    // Registrations that finish in the background are awaited, up to the timeout, before the
    // registry is read.
    ASSERT_TRUE(setup::waitForRegistration(setup::runningRegistrations(), RegistrationTimeoutMs));

    const QString installPath = QStringLiteral("C:\\zorva\\");
    ASSERT_EQ(m_wizard.target.installPath, installPath);
    Machine& machine = m_machine.machine();
    // Maps a Windows-style path on the test machine to its place on the host file system.
    const auto host = [&machine](const QString& path) { return machine.mapPath(path); };

    // The release's files, as the service published them.
    const QList<PublishedFile> files = publishedFiles(m_service, m_wizard);
    // The descriptor lists eight files. Each needs a digest, and the file installed at its target
    // must have that digest.
    EXPECT_EQ(files.size(), 8);
    for (const PublishedFile& file : files) {
        EXPECT_FALSE(file.sha256.isEmpty()) << file.target.toStdString();
        EXPECT_EQ(sha256Of(host(file.target)), file.sha256) << file.target.toStdString();
    }
    // What the program carries, and the folder the add-ins use.
    for (const QString& path :
         {installPath + QStringLiteral("zrv_update.dll"), installPath + QStringLiteral("icon.ico"),
          installPath + QStringLiteral("oi_setup.xml"),
          setup::systemFolder() + QStringLiteral("\\MSFLXGRD.OCX")})
        EXPECT_TRUE(std::filesystem::is_regular_file(host(path))) << path.toStdString();
    // The plugins folder must exist even though nothing is published into it.
    EXPECT_TRUE(std::filesystem::is_directory(host(installPath + QStringLiteral("plugins"))));
    // The engine's class is registered with its in-process server at the install path. The last
    // character of the stored content is dropped before a case-insensitive comparison with the DLL
    // path.
    const std::optional<StoredValue> engine = valueOf(
        HKEY_CLASSES_ROOT,
        QStringLiteral("CLSID\\{2B9AF471-AA25-4256-B222-A6E99ABE7110}\\InprocServer32"), "");
    ASSERT_TRUE(engine.has_value());
    EXPECT_EQ(engine->content.chopped(1).compare(installPath + QStringLiteral("zrv_update.dll"),
                                                 Qt::CaseInsensitive),
              0)
        << engine->content.toStdString();

    // The product's values, their types and the credentials that reveal to the typed ones.
    const QString product = QStringLiteral("Software\\Zorva");
    // number and text build typed values, and each value is compared whole, so its name, type and
    // content must all match. ServeurWEBDAV is expected to be the account's value without its
    // first character.
    const StoredValue expected[] = {
        number("Version", 43),
        text("Path", installPath),
        text("language", QStringLiteral("english")),
        number("SYNC_CONTACTS", 1),
        number("SYNC_EVENTS", 0),
        number("ShowDelete", 1),
        number("TypeSynchro", 1),
        number("OptSynchronize", 0),
        number("idMax", 1),
        number("ShowInfo", 1),
        text("ServeurHTTP", m_wizard.target.serveurHTTP),
        text("TypeVersion", QStringLiteral("FREE")),
        text("ServeurWEBDAV", m_wizard.account.serveurWEBDAV.mid(1)),
        number("Auto logon", 1),
        number("Auto update", 1),
        number("OutlookTB", 0),
    };
    for (const StoredValue& value : expected)
        EXPECT_EQ(valueOf(HKEY_CURRENT_USER, product, value.name.toLatin1().constData()), value);
    // The credentials are stored protected as REG_SZ. With the last character dropped, revealing
    // the stored text must give back exactly the address and password that were typed.
    for (const auto& [name, typed] : {std::pair{"EmailUser", QStringLiteral("anna@zorva.co.uk")},
                                      std::pair{"PassUser", QStringLiteral("anna-free-2004")}}) {
        const std::optional<StoredValue> stored = valueOf(HKEY_CURRENT_USER, product, name);
        ASSERT_TRUE(stored && stored->type == REG_SZ) << name;
        EXPECT_EQ(setup::revealCredential(stored->content.chopped(1)), typed) << name;
    }
    // The autostart entry and the uninstall string both hold the program's path in quotes.
    EXPECT_EQ(valueOf(HKEY_CURRENT_USER,
                      QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"),
                      "zorvaInside"),
              text("zorvaInside", QStringLiteral("\"C:\\zorva\\Zrv_SysTray.exe\"")));
    EXPECT_EQ(
        valueOf(HKEY_LOCAL_MACHINE,
                QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zorva"),
                "UninstallString"),
        text("UninstallString", QStringLiteral("\"C:\\zorva\\uninstall.exe\"")));

    // The Programs menu's shortcuts, as an independent reader sees them.
    const QString title = word(QStringLiteral("SysTrayAppTitle"));
    // The shortcut group is that special folder, followed by the application's title and a
    // backslash.
    const QString group = setup::specialFolderPath(2) + title + u'\\';
    for (const auto& [link, target, icon] :
         {std::tuple{title + QStringLiteral(".lnk"), QStringLiteral("Zrv_SysTray.exe"),
                     QStringLiteral("zilive.ico")},
          std::tuple{QStringLiteral("uninstall.lnk"), QStringLiteral("uninstall.exe"),
                     QStringLiteral("uninstall.ico")}}) {
        SCOPED_TRACE(link.toStdString());
        // readLink reads each shortcut on its own terms. When it fails, its report is printed, and
        // the ASSERT ends this trace's checks.
        const LinkReading reading = readLink(host(group + link));
        ASSERT_TRUE(reading.ok) << reading.report.toStdString();
        // The target path is compared ignoring case; the icon path must match exactly.
        EXPECT_EQ(reading["Local path"].toLower(), (installPath + target).toLower());
        EXPECT_EQ(reading["Icon location"], installPath + icon);
    }
    // A free account: no online drive, no Outlook Express account.
    EXPECT_FALSE(std::filesystem::exists(host(installPath + QStringLiteral("myedrive.lnk"))));
    EXPECT_FALSE(keyExists(
        HKEY_LOCAL_MACHINE,
        QStringLiteral("SOFTWARE\\Classes\\CLSID\\{30a7e1b3-e763-4789-a54d-fcc53dcf973a}")));
    EXPECT_FALSE(
        keyExists(HKEY_CURRENT_USER,
                  QStringLiteral("Software\\Microsoft\\Internet Account Manager\\Accounts")));
}

// The run on a service that loses one of the product's files.
class InstallWithoutTheTrayProgram : public InstallOptionsPage
{
protected:
    // The service answers 404 for the tray program and serves every other file normally.
    InstallWithoutTheTrayProgram()
        : InstallOptionsPage({QStringLiteral("--fault"),
                              QStringLiteral("/app/zorvainside/files/Zrv_SysTray.exe:status=404")})
    {
    }
};

// Checks that the run ended as Failed, that no success page is showing, and that the last box is
// the install-failed message with the product title. Its text must contain every given string. The
// ASSERT keeps last() from being called on an empty list.
void expectFailedInstall(const PageFlow& flow, const MessageBoxRecorder& boxes,
                         const QStringList& named)
{
    EXPECT_TRUE(flow.ended());
    EXPECT_EQ(flow.status(), PageFlow::Failed);
    auto* success = flow.find<setup::FrmSuccess>();
    EXPECT_TRUE(success == nullptr || !success->isVisible());
    ASSERT_FALSE(boxes.messages().isEmpty());
    const RecordedMessage& last = boxes.messages().last();
    EXPECT_EQ(last.id, QStringLiteral("frmSetup.installFailed"));
    EXPECT_EQ(last.title, QStringLiteral("Zorva Inside"));
    for (const QString& text : named)
        EXPECT_TRUE(last.text.contains(text)) << last.text.toStdString();
}

TEST_F(InstallWithoutTheTrayProgram, EndsWithAMessageNamingTheMissingFileAndNoSuccessPage)
{
    checkedAccount(Anna);
    FrmSetup& page = showPage(false);
    installNow(page);

    // No own folder was chosen, so the install goes into a product folder under the program files
    // folder.
    ASSERT_EQ(m_wizard.target.installPath,
              setup::programFilesFolder() + QStringLiteral("\\zorva\\"));
    // The failure message must name the full path of the file the service refused.
    expectFailedInstall(m_wizard.flow, m_boxes,
                        {m_wizard.target.installPath + QStringLiteral("Zrv_SysTray.exe")});
    // The other files arrived all the same.
    EXPECT_TRUE(std::filesystem::is_regular_file(m_machine.machine().mapPath(
        m_wizard.target.installPath + QStringLiteral("uninstall.exe"))));
}

// The run on a service that holds one of the product's files for ten minutes.
class InstallWithASlowTrayProgram : public InstallOptionsPage
{
protected:
    // The service holds back the tray program for 600000 ms (ten minutes) before answering.
    InstallWithASlowTrayProgram()
        : InstallOptionsPage(
              {QStringLiteral("--fault"),
               QStringLiteral("/app/zorvainside/files/Zrv_SysTray.exe:delay=600000")})
    {
    }

    // The rows of the update engine's window for this file: the engine adds one just
    // before it fetches the file. The window is the process's and keeps earlier runs' rows.
    static int engineRowsFor(const QString& file)
    {
        // Counts the rows whose first cell is this file, across every top-level window named
        // frmInformations. A row without an item counts 0, and each comparison adds 0 or 1.
        int rows = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            const auto* grid = window->objectName() == QLatin1String("frmInformations")
                                   ? window->findChild<QTableWidget*>(QStringLiteral("grid"))
                                   : nullptr;
            // For any other window the grid pointer is null, so the loop body never runs for it.
            for (int row = 0; grid && row < grid->rowCount(); ++row)
                rows += grid->item(row, 0) && grid->item(row, 0)->text() == file;
        }
        return rows;
    }
};

// The longest time between two paint events of a widget, from now on.
class PaintGaps : public QObject
{
public:
    // The timer starts here, so the first gap counts from the moment the object is built.
    explicit PaintGaps(QWidget& widget)
    {
        widget.installEventFilter(this);
        m_sinceLast.start();
    }
    // The time since the last paint counts too, so a widget that has stopped painting reports a
    // long gap. For example, paints at 20 ms and 40 ms followed by a query at 300 ms give 260.
    qint64 longestMs() const { return std::max(m_longest, m_sinceLast.elapsed()); }
    int count() const { return m_count; }

protected:
    // Each paint restarts the timer and keeps the largest gap seen. Returning false lets the paint
    // event reach the widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            m_longest = std::max(m_longest, m_sinceLast.restart());
            ++m_count;
        }
        return false;
    }

private:
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
    int m_count = 0;
};

TEST_F(InstallWithASlowTrayProgram, ThePageKeepsPaintingDuringTheDownloadAndCancelStopsTheRun)
{
    checkedAccount(Anna);
    FrmSetup& page = showPage(false);
    const QString slowFile = QStringLiteral("Zrv_SysTray.exe");
    // The window keeps rows from earlier runs, so the test waits for one more row than before,
    // which appears just before the engine fetches the slow file.
    const int rowsBefore = engineRowsFor(slowFile);
    clickInstallNow(page);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return engineRowsFor(slowFile) > rowsBefore; }, RunTimeoutMs));

    // Asked to repaint all the time, the page paints as often while the file is awaited.
    QTimer repaints;
    // The page is asked to update every 20 ms for one second. At least 8 paints and no gap over
    // 100 ms show that the page keeps painting while the file is pending.
    QObject::connect(&repaints, &QTimer::timeout, &page, qOverload<>(&QWidget::update));
    repaints.start(20);
    const PaintGaps gaps(page);
    QTest::qWait(1000);
    repaints.stop();
    EXPECT_TRUE(running(page));
    EXPECT_GE(gaps.count(), 8);
    EXPECT_LE(gaps.longestMs(), 100);

    // Cancel stays open during the run; Yes stops the download long before the service
    // would answer, or the transfer's 30 s stall limit would end it.
    auto* cancel = control<SkinnedButton>(page, "btonCancel");
    ASSERT_TRUE(cancel->isVisible() && cancel->isEnabled());
    m_boxes.queueAnswer(QStringLiteral("frmSetup.cancelInstall"), MsgBox::Yes);
    clickOn(page, cancel);
    PageFlow& flow = m_wizard.flow;
    // The wait of at most 20 s is shorter than both the 30 s stall limit and the 600 s delay, so
    // the flow ending within it shows the Yes answer stopped the download.
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow.ended(); }, 20000));
    EXPECT_EQ(flow.status(), PageFlow::Cancelled);
    ASSERT_EQ(messageIds(m_boxes), QStringList{QStringLiteral("frmSetup.cancelInstall")});
    const RecordedMessage& question = m_boxes.messages().constFirst();
    EXPECT_EQ(
        question.text,
        QStringLiteral("Do you want to stop the installation? Everything it has changed on this "
                       "computer will be undone."));
    // The question offers Yes and No with a question icon, and the second button (No) is the
    // default.
    EXPECT_EQ(question.style, MsgBox::YesNo | MsgBox::Question | MsgBox::DefaultButton2);
    EXPECT_EQ(question.title, QStringLiteral("Zorva Inside"));
    auto* success = flow.find<setup::FrmSuccess>();
    EXPECT_TRUE(success == nullptr || !success->isVisible());
}

// The run waits where it starts fetching the release's files while the page tells of it:
// a Cancel clicked there is asked before the first file, however fast the service.
TEST_F(InstallOptionsPage, ACancelWhereTheDownloadsStartIsAskedBeforeAnyFileIsFetched)
{
    checkedAccount(Anna);
    FrmSetup& page = showPage(false);
    // This is where the tray program lands in the default folder.
    const std::filesystem::path tray = m_machine.machine().mapPath(
        setup::programFilesFolder() + QStringLiteral("\\zorva\\Zrv_SysTray.exe"));
    // It starts true so that the test fails if the signal never fires.
    bool fetchedBeforeCancel = true;
    // The slot runs when the page announces that downloads are starting. It records whether the
    // tray program is already there, then clicks Cancel before the handler returns.
    QObject::connect(&page, &FrmSetup::downloadsStarting, &page, [&] {
        fetchedBeforeCancel = std::filesystem::exists(tray);
        clickOn(page, control(page, "btonCancel"));
    });
    m_boxes.queueAnswer(QStringLiteral("frmSetup.cancelInstall"), MsgBox::Yes);
    installNow(page);

    EXPECT_FALSE(fetchedBeforeCancel);
    EXPECT_EQ(messageIds(m_boxes), QStringList{QStringLiteral("frmSetup.cancelInstall")});
    ASSERT_TRUE(m_wizard.flow.ended());
    EXPECT_EQ(m_wizard.flow.status(), PageFlow::Cancelled);
    // After the cancel, no tray program has arrived.
    EXPECT_FALSE(std::filesystem::exists(tray));
}

TEST_F(InstallOptionsPage, AnUpdateEngineThatCannotBeCreatedEndsWithAMessageAndNoSuccessPage)
{
    checkedAccount(Anna);
    // A folder in the library's place: the engine is neither written nor registered.
    const QString installPath = setup::programFilesFolder() + QStringLiteral("\\zorva\\");
    // A directory at the DLL's path keeps the engine file from being written there.
    std::filesystem::create_directories(
        m_machine.machine().mapPath(installPath + QStringLiteral("zrv_update.dll")));
    FrmSetup& page = showPage(false);
    installNow(page);

    // The message text must contain both the engine failure and the tray program's path.
    expectFailedInstall(m_wizard.flow, m_boxes,
                        {QStringLiteral("update engine could not be created"),
                         installPath + QStringLiteral("Zrv_SysTray.exe")});
}

} // namespace
} // namespace zrv::test
