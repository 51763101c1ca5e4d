/*
 * Tests for the language-selection page (FrmSelectLanguage), loaded through the LanguagePageTest
 * fixture with a locale identifier. A parameterised test runs every entry of Cases through one
 * check of titles, description, messages, button captions, list position and logo. The other tests
 * cover the fixed dialog geometry, switching language through the combo box, the hidden info spot,
 * locale-independent version text, the rights check that ends the flow at load, and the two ways
 * of closing. Several tests share state through m_wizard.flow, m_wizard.language and m_boxes,
 * which records message boxes instead of showing them.
 */
#include "LanguagePageTest.h"
#include "SkinnedButton.h"
#include "install/ProgramResources.h"

#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QTest>

namespace zrv::test {
namespace {

// One expected outcome of loading the page with a given identifier; each text is UTF-8 and is
// compared after QString::fromUtf8, so the accented characters must stay byte-exact.
struct LanguageCase
{
    int lcid;
    // Position the page must select in Combo1; the identifiers 1034 and 4660 expect 1, the same
    // entry as 1033, so they get the English texts.
    int listIndex;
    const char* title;
    const char* label;
    const char* next;
    const char* cancel;
    const char* window;
    const char* logo;
    const char* descriptionStart; // the text up to its first line break
    // Compared with endsWith, so only the tail of the description needs to be listed here.
    const char* descriptionEnd;
    // Compared whole against alreadyInstalledMessage(), including every "\r\n" break and blank.
    const char* installed;
    // Whole text of outlookRunningMessage(); for 1034 and 4660 this is the one field that differs
    // from the 1033 case.
    const char* mailClient;
};

// GoogleTest uses this overload when it prints a parameter in a failure, so a failing case is
// reported as "language 1031" rather than as raw struct bytes.
void PrintTo(const LanguageCase& c, std::ostream* out)
{
    *out << "language " << c.lcid;
}

// Shared by the 1033, 1034 and 4660 cases, which all expect the English already-installed text.
const char* const EnglishInstalled = "Zorva Inside is already installed on this computer\r\nfor "
                                     "the account :\r\nIf you continue your "
                                     "current Zorva Inside installation\r\nwill be overwritten and "
                                     "the settings for this account will be lost.";

// Each entry becomes one instance of ShowTheLanguagesOwnTexts; the last two entries check which
// texts an identifier outside the listed languages falls back to.
const LanguageCase Cases[] = {
    {1033, 1, "Welcome to Zorva Inside",
     "Choose the language in which you would like to install Zorva Inside.", "next", "cancel",
     "Zorva Inside", "ZORVA",
     "You’re just a few minutes away from your own personal email account. ",
     "\r\n\r\n\r\nZorva Mail – The best email for life.", EnglishInstalled,
     "Outlook / Outlook Express is running. Please close\r\nOutlook and then restart the "
     "installation. "},
    {1031, 3, "Willkommen zu Zorva Inside",
     "Bitte wählen Sie die Sprache in der Sie Zorva Inside installieren möchten.", "weiter",
     "abbrechen", "Zorva Inside", "ZORVA",
     "Sie sind nur wenige Schritte von Ihrem neuen Zorva eMail Account entfernt.",
     "\r\n\r\nZorva Mail - E-Mail fürs Leben.",
     "Zorva Inside ist bereits auf diesem PC installiert\r\nfür den Nutzer: \r\nWenn Sie mit der "
     "derzeitigen "
     "Installation fortfahren\r\nwerden die Einstellungen für diesen Nutzer mit den neuen "
     "überschrieben.",
     "Ihr Outlook ist momentan geöffnet. Bitte schliessen Sie Outlook, damit Zorva Inside "
     "installiert werden kann."},
    {1036, 2, "Bienvenue dans QuilMail Inside,", "Sélectionnez votre langue.", "Suivant", "Annuler",
     "QuilMail Inside", "QUIL",
     "Vous allez créer votre boîte aux lettres personnelle sur Internet en quelques minutes.",
     "\r\n\r\nL'équipe QuilMail ",
     "QuilMail Inside est déjà installé sur cet ordinateur\r\npour la boîte aux lettres: \r\nSi "
     "vous continuer la "
     "configuration actuelle de QuilMail Inside et l’accès à cette boîte aux lettres\r\nseront "
     "perdus.",
     "Outlook/Outlook Express est en cours d’exécution. Veuillez fermer\r\nOutlook puis "
     "recommencer l’installation."},
    {1040, 4, "Benvenuto a Zorva Inside.",
     "Scegli il linguaggio che desideri per l'installazione di Zorva Inside.", "Successivo",
     "Annulla", "Zorva Inside", "ZORVA",
     "Sei a solo pochi minuti dal tuo account personale Zorva Mail.",
     "famiglia. \r\n\r\nZorva Mail - email for life.",
     "Zorva Inside risulta già installato su questo computer\r\nper l'account : \r\nSe continui, "
     "lil programma "
     "attualmente installato\r\nsarà sovrascritto e perderai i dati del tuo account precedente.",
     "Outlook/Outlook Express è in esecuzione. Ti preghiamo di chiudere Outlook e di ripartire con "
     "l'installazione."},
    {1043, 0, "Welkom bij Zorva Inside", "Kies je taal voor Zorva Inside", "volgende", "annuleren",
     "Zorva Inside", "ZORVA",
     "Binnen enkele minuten kun je gebruik maken van jouw Zorva Mail account. ",
     "\r\n\r\nZorva Mail - The best email for life",
     "Zorva Inside is al geïnstalleerd op deze computer\r\nvoor het account: \r\nAls je doorgaat "
     "zal de huidige "
     "Zorva Inside installatie\r\noverschreven worden en verlies je al je huidige instellingen van "
     "je account.",
     "Outlook/Outlook Express is actief. Sluit\r\nOutlook a.u.b. en herstart de installatie."},
    {1053, 6, "Välkommen till Fjorn Inside",
     "Välj det språk som du vill använda på  Fjorn  Inside.", "Nästa", "Avbryt", "Fjorn Inside",
     "FJORN", "Du är nu endast ett par minuter ifrån ditt eget email konto.",
     "\r\n\r\nFjorn Mail - Med marknadens bästa spamskydd.",
     "Fjorn Inside är redan installerat på den här datorn\r\nför kontot : \r\nOm du fortsätter "
     "kommer din "
     "nuvarande installation\r\nskrivas över och alla inställningar förloras..",
     "Outlook/Outlook Express är öppen. Stäng\r\nOutlook och starta om installationen för att "
     "fortsätta."},
    {3082, 5, "Bienvenido a Zorva Inside",
     "Elige el lenguaje en el que deseas realizar la instalación.", "siguiente", "cancelación",
     "Zorva Inside", "ZORVA", "Estás a pocos segundos de conseguir tu cuenta de correo personal.",
     "\r\n\r\nZorva Mail - El mejor email para toda la vida.",
     "Zorva Inside ya está instalado en tu ordenador\r\n : \r\nSi continuas la instalacción de "
     "Zorva "
     "Inside\r\nsobreescribirás tu configuración y perderás los cambios.",
     " Outlook/Outlook Express está encendido. Por favor, cierra\r\nOutlook y reinicia el programa "
     "de nuevo."},
    // Spanish with the traditional sort, and an identifier of no language at all.
    {1034, 1, "Welcome to Zorva Inside",
     "Choose the language in which you would like to install Zorva Inside.", "next", "cancel",
     "Zorva Inside", "ZORVA",
     "You’re just a few minutes away from your own personal email account. ",
     "\r\n\r\n\r\nZorva Mail – The best email for life.", EnglishInstalled,
     "Your outlook is currently running.To continue with Zorva Inside installation please close "
     "it."},
    {4660, 1, "Welcome to Zorva Inside",
     "Choose the language in which you would like to install Zorva Inside.", "next", "cancel",
     "Zorva Inside", "ZORVA",
     "You’re just a few minutes away from your own personal email account. ",
     "\r\n\r\n\r\nZorva Mail – The best email for life.", EnglishInstalled,
     "Your outlook is currently running.To continue with Zorva Inside installation please close "
     "it."},
};

// Builds the expected logo by loading the brand's LOGO_JPG resource into a QPixmap and converting
// it to a QImage, so tests compare pixels with the label's pixmap rather than pixmap identity.
QImage logoImage(const char* brand)
{
    QPixmap logo;
    logo.loadFromData(
        setup::programResource(QString::fromLatin1(brand), QStringLiteral("LOGO_JPG")));
    return logo.toImage();
}

// Parameterised fixture: LanguagePageTest supplies loadPage, control and the wizard, and
// WithParamInterface supplies the LanguageCase through GetParam().
class LanguageTexts : public LanguagePageTest, public ::testing::WithParamInterface<LanguageCase>
{
};

TEST_P(LanguageTexts, ShowTheLanguagesOwnTexts)
{
    const LanguageCase& c = GetParam();
    // Loads the page for the case's identifier; the language chosen at load decides every text
    // checked below.
    auto& page = loadPage(c.lcid);
    // ASSERT rather than EXPECT: if loading ended the flow, as the rights check can, the page
    // checks that follow would be meaningless.
    ASSERT_FALSE(m_wizard.flow.ended());
    EXPECT_EQ(page.objectName(), QStringLiteral("FrmSelectLanguage"));
    EXPECT_EQ(control<QLabel>(page, "CdRelease_1_title")->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(control<QLabel>(page, "Label1")->text(), QString::fromUtf8(c.label));
    const QString description = control<QLabel>(page, "CdRelease_1_desc")->text();
    // The description's first line break must be "\r\n"; for 1033 the text must start with the
    // welcome sentence, trailing blank included, immediately followed by "\r\n".
    EXPECT_TRUE(
        description.startsWith(QString::fromUtf8(c.descriptionStart) + QStringLiteral("\r\n")))
        << qPrintable(description);
    EXPECT_TRUE(description.endsWith(QString::fromUtf8(c.descriptionEnd)))
        << qPrintable(description);
    // Together with the "\r\n" check above, makes sure line breaks are plain text and not HTML.
    EXPECT_FALSE(description.contains(QLatin1String("<br>")));
    EXPECT_EQ(page.alreadyInstalledMessage(), QString::fromUtf8(c.installed));
    EXPECT_EQ(page.outlookRunningMessage(), QString::fromUtf8(c.mailClient));
    // Expected in English for every identifier, with no brand or language switch.
    EXPECT_EQ(page.noConnectionMessage(),
              QStringLiteral("Connecting to Zorva inside. Please make sure that you are connected "
                             "to the Internet."));
    // The skinned button shows its text with one blank behind it.
    EXPECT_EQ(control<SkinnedButton>(page, "btonNext")->text(),
              QString::fromUtf8(c.next) + QLatin1Char(' '));
    EXPECT_EQ(control<SkinnedButton>(page, "btonCancel")->text(),
              QString::fromUtf8(c.cancel) + QLatin1Char(' '));
    EXPECT_EQ(page.windowTitle(), QString::fromUtf8(c.window));
    // The combo box shows the loaded language; for 1043 that is entry 0 and for 1053 entry 6.
    EXPECT_EQ(control<QComboBox>(page, "Combo1")->currentIndex(), c.listIndex);
    // Pixel comparison against the resource keyed by the case's logo field, so the French case
    // must show the French brand's logo.
    EXPECT_EQ(control<QLabel>(page, "Logo_Zorva")->pixmap().toImage(), logoImage(c.logo));
    // The tracking code does not depend on the language; it is the same value the info box prints.
    EXPECT_EQ(m_wizard.language.targetCode, QStringLiteral("zi_dwnldcom_"));
}

// The name generator turns each instance into a readable test name, for example
// EveryIdentifier/LanguageTexts.ShowTheLanguagesOwnTexts/1031.
INSTANTIATE_TEST_SUITE_P(EveryIdentifier, LanguageTexts, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::to_string(info.param.lcid); });

TEST_F(LanguagePageTest, TheWindowIsTheDesignsFixedCentredDialog)
{
    auto& page = loadPage(1033);
    // At 96 dpi one pixel is 15 twips, so 10080 / 15 = 672 and 7170 / 15 = 478.
    EXPECT_EQ(page.size(), QSize(672, 478)); // 10080 x 7170 twips at 96 dpi
    // Equal minimum and maximum sizes make the dialog fixed size.
    EXPECT_EQ(page.minimumSize(), page.maximumSize());
    EXPECT_FALSE(page.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    auto* next = control<SkinnedButton>(page, "btonNext");
    // The Next button's right edge sits 400 twips inside the page width; for example, a
    // 1200-twip-wide button gives (10080 - 1200 - 400) / 15 = 565 pixels, with integer division.
    EXPECT_EQ(next->x(), (10080 - next->twipsWidth() - 400) / 15);
    auto* hotSpot = control(page, "Image4");
    // The 7 x 8 spot ends at 672, 478, exactly the page's bottom-right corner.
    EXPECT_EQ(hotSpot->geometry(), QRect(665, 470, 7, 8));
}

TEST_F(LanguagePageTest, ChoosingFrenchSwitchesBrandAndTitleAtOnce)
{
    auto& page = loadPage(1033);
    auto* combo = control<QComboBox>(page, "Combo1");
    // Index 2 is the French entry (listIndex of the 1036 case); setting it alone must switch the
    // brand and title with no further action.
    combo->setCurrentIndex(2);
    EXPECT_EQ(page.windowTitle(), QStringLiteral("QuilMail Inside"));
    EXPECT_EQ(control<QLabel>(page, "CdRelease_1_title")->text(),
              QStringLiteral("Bienvenue dans QuilMail Inside,"));
    EXPECT_EQ(control<QLabel>(page, "Logo_Zorva")->pixmap().toImage(), logoImage("QUIL"));
    EXPECT_EQ(control<SkinnedButton>(page, "btonNext")->text(), QStringLiteral("Suivant "));
    // Choosing the chosen language again settles on the same texts.
    emit combo->activated(2);
    EXPECT_EQ(page.windowTitle(), QStringLiteral("QuilMail Inside"));
}

TEST_F(LanguagePageTest, TheHotSpotShowsTheInfoBox)
{
    // The profile's "5.1" must appear as "WinVersion :5.01" in the box below, with the minor
    // version padded to two digits.
    m_machine.machine().profile().setValue(QString::fromLatin1(MachineProfile::CurrentVersion),
                                           QStringLiteral("5.1"));
    auto& page = loadPage(1031);
    // The page is shown before the click so the click reaches it as a user's would.
    page.show();
    QTest::mouseClick(control(page, "Image4"), Qt::LeftButton);
    // The message recorder captures the box, so no real dialog blocks the test.
    ASSERT_EQ(m_boxes.messages().size(), 1);
    const RecordedMessage& box = m_boxes.messages().front();
    EXPECT_EQ(box.id, QStringLiteral("FrmSelectLanguage.info"));
    EXPECT_EQ(box.title, QStringLiteral("Zorva Inside"));
    EXPECT_EQ(box.style, MsgBox::Information);
    // Every field is on its own "\r\n" line; the LCID line repeats the identifier the page was
    // loaded with, 1031.
    EXPECT_EQ(box.text,
              QStringLiteral("WinVersion :5.01\r\nTracking code : zi_dwnldcom_\r\nPlatform :\r\n"
                             "Revision :43\r\nLCID:1031"));
}

TEST_F(LanguagePageTest, WinVersionHasAPointInEveryLocale)
{
    // Keeps the default QLocale so it can be restored at the end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    // German formats decimals with a comma, and both Qt's default locale and the C numeric locale
    // are switched, so formatting through either one would show up here.
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    m_machine.machine().profile().setValue(QString::fromLatin1(MachineProfile::CurrentVersion),
                                           QStringLiteral("6.2"));
    // "6.2" must give "6.02" with a point; the check is an EXPECT, so the restore lines below
    // still run when it fails.
    EXPECT_EQ(setup::GetWinVersion(), QStringLiteral("6.02"));
    // Restores the C numeric locale so later tests do not inherit German formatting.
    setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(previous);
}

TEST_F(LanguagePageTest, AStandardUsersMachineEndsWithTheRightsMessage)
{
    // A "standard" rights value makes loading end the flow straight away.
    m_machine.machine().profile().setValue(QString::fromLatin1(MachineProfile::Rights),
                                           QStringLiteral("standard"));
    loadPage(1031);
    auto& flow = m_wizard.flow;
    EXPECT_TRUE(flow.ended());
    // Failed, not Cancelled: the page ends the program itself instead of waiting for the user.
    EXPECT_EQ(flow.status(), setup::PageFlow::Failed);
    ASSERT_EQ(m_boxes.messages().size(), 1);
    const RecordedMessage& box = m_boxes.messages().front();
    EXPECT_EQ(box.id, QStringLiteral("FrmSelectLanguage.noRights"));
    EXPECT_EQ(box.text,
              QStringLiteral("Sorry, you don't have the rights to install this application."));
    EXPECT_EQ(box.title, QStringLiteral("Zorva Inside"));
    EXPECT_EQ(box.style, MsgBox::Critical);
    // The page is not kept in the flow after ending it.
    EXPECT_EQ(flow.find<setup::FrmSelectLanguage>(), nullptr);
}

TEST_F(LanguagePageTest, CancelEndsTheProgram)
{
    auto& page = loadPage(1033);
    page.show();
    // Emits the skinned button's Click signal directly rather than clicking, which the page
    // handles like a press on Cancel.
    emit control<SkinnedButton>(page, "btonCancel")->Click();
    EXPECT_TRUE(m_wizard.flow.ended());
    EXPECT_EQ(m_wizard.flow.status(), setup::PageFlow::Cancelled);
}

TEST_F(LanguagePageTest, TheCloseBoxEndsTheProgramButAFlowCloseGoesOn)
{
    auto& flow = m_wizard.flow;
    auto& first = loadPage(1033);
    first.show();
    // Closing through the flow hides the page without ending the program.
    flow.close(first);
    EXPECT_FALSE(flow.ended());
    // Showing the page again after a flow close creates a new instance, not the closed one.
    auto& second = flow.show<setup::FrmSelectLanguage>();
    EXPECT_NE(&second, &first);
    // The widget's own close(), as from the title bar close box, ends the flow as Cancelled.
    second.close();
    EXPECT_TRUE(flow.ended());
    EXPECT_EQ(flow.status(), setup::PageFlow::Cancelled);
}

} // namespace
} // namespace zrv::test
